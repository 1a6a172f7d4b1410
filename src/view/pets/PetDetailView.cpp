/*
 * Shows one owned pet with its level, experience, stars and stat bars, and plays the level-up
 * after a feeding. The view keeps the pet's id rather than a pointer and looks the pet up when it
 * is needed, so updateWithPet has to run before the buttons are of use. Feeding opens a child view
 * that calls back into previewExp while food is chosen and into playLevelUp once it is spent;
 * evolving calls back into updateWithPet. While _leveling is set, a veil is up and both the back
 * key and the level preview hold off.
 */
#include "src/view/pets/PetDetailView.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "engine/actions.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/CustomAction.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/UIColors.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/world/Pet.h"
#include "src/view/frame/GameView.h"
#include "src/view/tower/MonsterNode.h"
#include "src/view/pets/PetSkillFrame.h"
#include "src/view/pets/PetUpgradeView.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

// Marks the model among the children of _pet_root, so it can be replaced or found without touching
// the level-up effects added beside it.
constexpr int kModelTag = 1;
constexpr float kBarDelay = 0.3f;
constexpr float kBarSeconds = 0.5f;
// With a rate above 1 the ease-out makes a bar start fast and slow down towards its end.
constexpr float kBarRate = 2.7f;
// The time of one full sweep of the experience bar; a sweep that starts partly filled takes a
// share of it.
constexpr float kFillSeconds = 0.4f;

// Row members, in the order of PetStats.
const char* const kRows[PetStats::kCount] = { "hp", "mp", "def", "minatk", "maxatk", "fire", "cold", "light", "poison" };

MyPlayer* player()
{
    return GameController::singleton()->getMyPlayer();
}

void showCode(int code)
{
    FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(code), 3.0f);
}

float ratio(int value, int limit)
{
    // The result stays within 0 and 1, and a limit of 0 or less gives 0 instead of a division by
    // zero. 30 of 120 gives 0.25, and 150 of 120 gives 1.
    return limit > 0 ? std::min(std::max(float(value) / float(limit), 0.0f), 1.0f) : 0.0f;
}

// The bar takes the fraction at once or, animated, grows to it from nothing after a short wait.
void fillBar(engine::Node* bar, float fraction, bool animated)
{
    if (!bar)
        return;
    if (!animated) {
        bar->setScaleX(fraction);
        return;
    }
    // A growth still running is stopped first, or two actions would set the scale of the same bar.
    bar->stopAllActions();
    bar->setScaleX(0.0f);
    bar->runAction(engine::Sequence::create(engine::DelayTime::create(kBarDelay),
        engine::EaseOut::create(engine::ScaleTo::create(kBarSeconds, fraction, 1.0f), kBarRate), nullptr));
}

void setText(engine::Label* label, const std::string& text)
{
    if (label)
        label->setString(text);
}

PetStats globalLimits()
{
    PetStats s;
    // The order must match kRows, because the index alone ties a number to its bar and label.
    // These limits hold for all kinds of pet and are the full length of every stat bar.
    const int limits[PetStats::kCount] = { PetStatTemplate::getHPLimit(), PetStatTemplate::getMPLimit(),
        PetStatTemplate::getDefenseLimit(), PetStatTemplate::getMinAttackLimit(),
        PetStatTemplate::getMaxAttackLimit(), PetStatTemplate::getFireAttackLimit(),
        PetStatTemplate::getColdAttackLimit(), PetStatTemplate::getLightAttackLimit(),
        PetStatTemplate::getPoisonAttackLimit() };
    std::copy(limits, limits + PetStats::kCount, s.values);
    return s;
}

PetStats kindLimits(PetTemplate* temp)
{
    PetStats s;
    if (!temp)
        return s;
    // The same order as in globalLimits, but with the limits of one kind.
    const int limits[PetStats::kCount] = { temp->getHPLimit(), temp->getMPLimit(), temp->getDefenseLimit(),
        temp->getMinAttackLimit(), temp->getMaxAttackLimit(), temp->getFireAttackLimit(),
        temp->getColdAttackLimit(), temp->getLightAttackLimit(), temp->getPoisonAttackLimit() };
    std::copy(limits, limits + PetStats::kCount, s.values);
    return s;
}

} // namespace

PetStats petStatsOf(Pet* pet)
{
    PetStats s;
    if (!pet)
        return s;
    const int values[PetStats::kCount] = { pet->getFinMaxHP(), pet->getFinMaxMP(), pet->getFinDefense(),
        pet->getFinMinAttack(), pet->getFinMaxAttack(), pet->getFinFireAttack(), pet->getFinColdAttack(),
        pet->getFinLightAttack(), pet->getFinPoisonAttack() };
    std::copy(values, values + PetStats::kCount, s.values);
    return s;
}

PetStats petStatsAt(Pet* pet, int star, int level)
{
    if (!pet || !pet->getTemplate())
        return PetStats();
    // A scratch pet of the kind computes the row by the pet's own rule; the owned pet is untouched.
    Pet* scratch = new Pet();
    // The template goes in first, since copyTemplateData takes its numbers for the star and level
    // from it.
    scratch->setTemplate(pet->getTemplate());
    scratch->copyTemplateData(star, level);
    PetStats s = petStatsOf(scratch);
    // The row has been copied into s by now, so it outlives the scratch pet, whose only reference
    // is given up here.
    scratch->release();
    return s;
}

bool takePetBackKey(engine::Node* view, int level)
{
    GameController* controller = GameController::singleton();
    // A view that is hidden, or sits under a hidden ancestor, does not take the key. Otherwise the
    // first caller wins: with 0 recorded, level 10 is accepted and stored, and a second caller
    // with level 10 gets false.
    if (!view || !view->isVisibleWithAncestors() || controller->getResponseBack() >= level)
        return false;
    controller->setResponseBack(level);
    return true;
}

void PetDetailView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "C_COMMON_BACK", msg_selector(PetDetailView::msg_C_COMMON_BACK) },
    };
    addViewMessages(this, kHandlers);
}

void PetDetailView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    // A presentation cut short by the view's going takes its veil with it.
    if (_leveling) {
        _leveling = false;
        Veil::singleton()->setEnabled(false, kLevelUpVeilBit, 60.0f, false);
    }
    ViewNode::onExit();
}

// The key is claimed before _leveling is tested, so a press during the level-up is used up here
// and does not pass on to another view of the same or a lower level.
void PetDetailView::msg_C_COMMON_BACK(unsigned, engine::Ref*)
{
    // The level-up presentation holds the screen under its veil: the back key waits for its end.
    if (takePetBackKey(this, 10) && !_leveling)
        close();
}

// The name is compared at run time, so the first argument may be a literal or the buffer that the
// loops below fill. A match returns from the function around it.
#define DETAIL_BIND(member, field)                                                                                     \
    if (name == member) {                                                                                              \
        VIEW_BIND_MEMBER(field, node, member);                                                                         \
        return true;                                                                                                   \
    }

bool PetDetailView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target != this)
        return ViewNode::onAssignMember(target, name, node);
    DETAIL_BIND("close_button", _close_button)
    DETAIL_BIND("upgrade_button", _upgrade_button)
    DETAIL_BIND("evolve_button", _evolve_button)
    DETAIL_BIND("out_button", _out_button)
    DETAIL_BIND("switch_button", _switch_button)
    DETAIL_BIND("name", _name)
    DETAIL_BIND("level", _level)
    DETAIL_BIND("exp_bar", _exp_bar)
    DETAIL_BIND("exp_value", _exp_value)
    DETAIL_BIND("exp_hint_root", _exp_hint_root)
    DETAIL_BIND("exp_hint", _exp_hint)
    DETAIL_BIND("star_bar", _star_bar)
    DETAIL_BIND("star_value", _star_value)
    DETAIL_BIND("pet_root", _pet_root)
    DETAIL_BIND("out_node", _out_node)
    DETAIL_BIND("skill_root", _skill_root)
    DETAIL_BIND("skill_frame", _skill_frame)
    DETAIL_BIND("story_root", _story_root)
    DETAIL_BIND("story_node", _story_node)
    DETAIL_BIND("levelup_root", _levelup_root)
    DETAIL_BIND("evolve_root", _evolve_root)
    char member[24];
    // Stars count from 0, star_0 to star_4. The longest name built in these loops is
    // poison_max_bar, 15 bytes with its terminator, which fits the buffer.
    for (int i = 0; i < 5; ++i) {
        std::snprintf(member, sizeof member, "star_%d", i);
        DETAIL_BIND(member, _stars[i])
    }
    // Each stat has up to three members: for i = 3 these are minatk_bar, minatk_max_bar and
    // minatk_value.
    for (int i = 0; i < PetStats::kCount; ++i) {
        std::snprintf(member, sizeof member, "%s_bar", kRows[i]);
        DETAIL_BIND(member, _bars[i])
        std::snprintf(member, sizeof member, "%s_max_bar", kRows[i]);
        DETAIL_BIND(member, _max_bars[i])
        std::snprintf(member, sizeof member, "%s_value", kRows[i]);
        DETAIL_BIND(member, _values[i])
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::MenuHandler PetDetailView::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveMenuSelector(target, name);
}

engine::TimelineCallback PetDetailView::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveTimelineCallback(target, name);
}

engine::ControlHandler PetDetailView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveControlSelector(target, name);
}

void PetDetailView::layout()
{
    ViewNode::layout();
    if (_close_button)
        _close_button->setClickHandler([this](RichButton*) { close(); });
    if (_out_button)
        _out_button->setClickHandler([this](RichButton*) { onFollow(); });
    if (_upgrade_button)
        _upgrade_button->setClickHandler([this](RichButton*) { onFeed(); });
    if (_evolve_button)
        _evolve_button->setClickHandler([this](RichButton*) { onEvolve(); });
    if (_switch_button)
        _switch_button->setClickHandler([this](RichButton*) {
            // Both parts are flipped at each tap. They start out opposite, skills shown and story
            // hidden, so one of them is visible at a time.
            if (_skill_root)
                _skill_root->setVisible(!_skill_root->isVisible());
            if (_story_root)
                _story_root->setVisible(!_story_root->isVisible());
        });
    if (_skill_root)
        _skill_root->setVisible(true);
    if (_story_root)
        _story_root->setVisible(false);
    if (_exp_hint_root)
        _exp_hint_root->setVisible(false);
}

void PetDetailView::open()
{
    ViewNode::open();
    if (GameView* root = GameView::singleton())
        root->beginBlurLayer(GAME_LAYER_SCREEN);
}

void PetDetailView::close()
{
    // A view that is already hidden must not end the blur layer, which open began for a visible
    // one.
    if (!isVisible())
        return;
    ViewNode::close();
    if (GameView* root = GameView::singleton())
        root->endBlurLayer(GAME_LAYER_SCREEN);
}

Pet* PetDetailView::pet() const
{
    MyPlayer* p = player();
    // Null when there is no player or the player owns no pet with this id, so callers test the
    // result.
    return p ? p->getOwnPetWithID(_pet_id) : nullptr;
}

void PetDetailView::setRows(const PetStats& stats, bool animated, bool withMax)
{
    const PetStats global = globalLimits();
    const PetStats kind = kindLimits(pet() ? pet()->getTemplate() : nullptr);
    for (int i = 0; i < PetStats::kCount; ++i) {
        // Both bars are measured against the limit for all kinds. A stat of 50 with a kind limit
        // of 80 and a global limit of 200 fills 0.25, and the bar behind it 0.4, which shows how
        // far this kind can still grow.
        fillBar(_bars[i], ratio(stats.values[i], global.values[i]), animated);
        // The kind's limits stay the same from level to level, so the steps of a level-up leave
        // these bars alone.
        if (withMax)
            fillBar(_max_bars[i], ratio(kind.values[i], global.values[i]), animated);
        setText(_values[i], StringWithFormat("%d", stats.values[i]));
    }
}

void PetDetailView::updateWithPet(Pet* pet, bool animated, bool model)
{
    if (!pet)
        return;
    PetTemplate* temp = pet->getTemplate();
    const int exp = pet->getExp();
    const int need = pet->getNextLevelExp();
    const int genes = pet->getGeneCount();
    const int genesNeeded = pet->getNextEvolveCount();
    const int star = pet->getStar();
    MyPlayer* p = player();
    const bool following = p && p->getFollowingPet() == pet;
    // Set before setRows is called below, because setRows finds the kind's limits through this id.
    _pet_id = temp ? temp->getID() : 0;

    // The new model is made before the old one is taken away, so a failed creation leaves the old
    // one standing. The end of a level-up passes false here and keeps the model that is already
    // playing.
    if (model) {
        PetNode* node = PetNode::createWithPet(pet, 1.0f);
        if (node && _pet_root) {
            node->setTag(kModelTag);
            node->spineAnimate(0, "stand-1-3", true, 0.0f);
            _pet_root->removeChildByTag(kModelTag);
            _pet_root->addChild(node);
        }
    }
    setText(_name, temp ? temp->getName() : std::string());
    // Three stars light entries 0 to 2 and hide 3 and 4.
    for (int i = 0; i < 5; ++i)
        if (_stars[i])
            _stars[i]->setVisible(star > i);
    if (_out_node)
        _out_node->setVisible(following);
    // The pet that already follows the player can't be chosen again.
    if (_out_button)
        _out_button->setEnabledAutoGray(!following);
    setText(_level, StringWithFormat("%d", pet->getLevel()));

    // A need below 1 means there is no further level: the bar is set full and a fixed text
    // replaces the numbers.
    if (need < 1) {
        if (_exp_bar)
            _exp_bar->setScaleX(1.0f);
        setText(_exp_value, NewLocalStringMgr::singleton()->getString("useful_076"));
    } else {
        setText(_exp_value, StringWithFormat("%d/%d", exp, need));
        fillBar(_exp_bar, ratio(exp, need), animated);
    }
    // The same rule for evolving: with no genes needed, the bar is full and the text fixed.
    if (genesNeeded > 0) {
        fillBar(_star_bar, ratio(genes, genesNeeded), animated);
        setText(_star_value, StringWithFormat("%d/%d", genes, genesNeeded));
    } else {
        if (_star_bar)
            _star_bar->setScaleX(1.0f);
        setText(_star_value, NewLocalStringMgr::singleton()->getString("useful_076"));
    }
    setRows(petStatsOf(pet), animated, true);
    if (_skill_frame)
        _skill_frame->showPetSkill(pet);
    if (_story_node && temp)
        _story_node->setText(temp->getStory());
}

void PetDetailView::onFollow()
{
    MyPlayer* p = player();
    if (!p)
        return;
    // Just the two parts that depend on following are changed after this; the bars are not
    // redrawn.
    p->setFollowingPet(_pet_id);
    if (_out_node)
        _out_node->setVisible(true);
    if (_out_button)
        _out_button->setEnabledAutoGray(false);
}

void PetDetailView::onFeed()
{
    MyPlayer* p = player();
    if (!p)
        return;
    int exp = 0;
    int gold = 0;
    // No food is chosen yet, so the check runs with an empty set and its two amounts are not read.
    // Three results stop the feeding here with a message; any other goes on to the search for
    // food.
    const int code = p->checkUpgradePet(_pet_id, std::set<unsigned>(), &exp, &gold);
    if (code == 277 || code == 278 || code == 283) {
        showCode(code);
        return;
    }
    bool anyFood = false;
    p->getPackage()->forEachItem([&anyFood](Item* item) {
        // The flag holds the verdict on the latest item alone, so the walk has to stop at the
        // first hit; a later item would set it back to false. Locked items don't count as food.
        anyFood = !item->isLocked() && ScriptMgr::singleton()->calPetExpFromItem(item) > 0;
        return !anyFood;
    });
    if (!anyFood) {
        showCode(279);
        return;
    }
    auto* feeding = ViewNode::createFromCCBAs<PetUpgradeView>("ccb/ui/pet-2-2", nullptr, "PetUpgradeView");
    if (!feeding)
        return;
    // Both callbacks are set before the food is filled in, so a change reported during the
    // automatic fill already reaches previewExp.
    feeding->setExpChangeCall([this](int added) { previewExp(added); });
    feeding->setUpgradeCall([this](int gained, int before, int after) { playLevelUp(gained, before, after); });
    feeding->setAutoRemove(true);
    // The id comes before the three calls below, which prepare the food and the display for that
    // pet.
    feeding->setPetID(_pet_id);
    feeding->resetFoods();
    feeding->autoFill();
    feeding->updateContent();
    (_levelup_root ? _levelup_root : this)->addChild(feeding);
}

void PetDetailView::previewExp(int added)
{
    Pet* pet = this->pet();
    if (!pet)
        return;
    const int need = pet->getNextLevelExp();
    // At the last level there is nothing to preview, and need would be no use as a divisor.
    if (need < 1)
        return;
    if (_exp_hint_root) {
        _exp_hint_root->setVisible(added > 0);
        // The sum stops at the largest int instead of wrapping to a negative number. With 80 of
        // 100 and 50 added the ratio is cut from 1.3 to 1, so the hint never runs past the bar.
        _exp_hint_root->setScaleX(ratio(SaturatingAdd<int>(pet->getExp(), added), need));
    }
    const int level = pet->calFinLevelWithUpExp(std::max(0, added));
    // During a level-up the label belongs to the steps of playLevelUp, so a late preview must not
    // overwrite it.
    if (!_level || _leveling)
        return;
    // Each change of food comes through here, and the blink below runs forever, so the previous
    // one has to be stopped or they would pile up.
    _level->stopAllActions();
    _level->setString(StringWithFormat("%d", level));
    if (level > pet->getLevel()) {
        _level->setColor(COLOR3B_GREEN);
        _level->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::FadeTo::create(1.0f, 120), engine::FadeTo::create(1.0f, 255), nullptr)));
        if (_exp_hint)
            _exp_hint->runAnimationCover("normal");
    } else {
        _level->setColor(engine::Color3B::WHITE);
        // A blink may have been stopped halfway through its fade, so full opacity is put back by
        // hand.
        _level->setOpacity(255);
    }
}

void PetDetailView::playLevelUp(int gained, int expBefore, int expAfter)
{
    Pet* pet = this->pet();
    if (!pet || !_exp_bar)
        return;
    gained = std::max(0, gained);
    // The pet already has its new level when this runs, so the old one is counted back. At level 7
    // with 2 gained it starts from 5, sweeps the bar for levels 5 and 6, and then fills what is
    // left towards 8.
    const int fromLevel = pet->getLevel() - gained;
    Veil::singleton()->setEnabled(true, kLevelUpVeilBit, 60.0f, false);
    _leveling = true;
    if (_exp_hint_root)
        _exp_hint_root->setVisible(false);
    if (_level) {
        _level->stopAllActions();
        _level->setColor(engine::Color3B::WHITE);
        _level->setOpacity(255);
        _level->setString(StringWithFormat("%d", fromLevel));
    }
    engine::Label* value = _exp_value;
    // Makes the text count along with the bar: from 40 to 100 with a need of 100, half the time
    // shows 70/100.
    auto progress = [value](float seconds, int start, int end, int need) {
        return CustomAction::create(seconds, [value, start, end, need](engine::Node*, float t) {
            if (value)
                value->setString(StringWithFormat("%d/%d", start + int(t * float(end - start)), need));
        });
    };
    std::vector<engine::FiniteTimeAction*> steps;
    for (int i = 0; i < gained; ++i) {
        const int need = pet->getLevelUpExp(fromLevel + i);
        const int start = i == 0 ? expBefore : 0;
        // The first sweep starts from where the bar stands and takes only the share still empty:
        // at 0.75 it lasts 0.1 seconds. The cap at 1 keeps the time from going negative. Later
        // sweeps start from an empty bar, which levelUpStep leaves behind.
        const float seconds = i == 0 ? (1.0f - std::min(1.0f, _exp_bar->getScaleX())) * kFillSeconds : kFillSeconds;
        steps.push_back(engine::Spawn::create(
            engine::ScaleTo::create(seconds, 1.0f, 1.0f), progress(seconds, start, need, need), nullptr));
        // Runs after its sweep has filled the bar, so the level changes at the moment the bar is
        // full.
        steps.push_back(engine::CallFunc::create([this, fromLevel, i] { levelUpStep(fromLevel, i); }));
    }
    const int need = pet->getNextLevelExp();
    // The last, partial sweep is left out at the final level or when no experience remains.
    if (need > 0 && ratio(expAfter, need) > 0.0f) {
        // With no level gained the count goes on from the old experience; after a level it begins
        // at 0.
        const int start = gained > 0 ? 0 : expBefore;
        steps.push_back(engine::EaseOut::create(engine::Spawn::create(engine::ScaleTo::create(kFillSeconds, ratio(expAfter, need), 1.0f),
                                                    progress(kFillSeconds, start, expAfter, need), nullptr),
            2.8f));
    }
    // This step is added in every case, so the sequence is never empty and the veil comes down
    // even when there was nothing to sweep. The plain redraw replaces the passing numbers with the
    // pet's real ones.
    steps.push_back(engine::CallFunc::create([this] {
        _leveling = false;
        updateWithPet(this->pet(), false, false);
        Veil::singleton()->setEnabled(false, kLevelUpVeilBit, 60.0f, false);
    }));
    // Bar growth started by updateWithPet may still be running and would pull against the sweeps.
    _exp_bar->stopAllActions();
    _exp_bar->runAction(engine::Sequence::createWithVector(steps));
}

void PetDetailView::levelUpStep(int fromLevel, int i)
{
    Pet* pet = this->pet();
    if (!pet)
        return;
    // The level just reached: from level 5, step 0 shows 6 and step 1 shows 7.
    const int level = fromLevel + i + 1;
    // The model reacts once, at the first level gained, however many follow.
    if (i == 0 && _pet_root)
        if (auto* model = dynamic_cast<PetNode*>(_pet_root->getChildByTag(kModelTag)))
            model->relaxAnimate();
    const int need = pet->getLevelUpExp(level);
    setText(_exp_value, StringWithFormat("0/%d", need));
    setText(_level, StringWithFormat("%d", level));
    // The bar is emptied for the next sweep, but stays full when the level reached has no next
    // one.
    if (_exp_bar)
        _exp_bar->setScaleX(need < 1 ? 1.0f : 0.0f);
    // The pet itself is already at its final level, so the row for the level passing by is
    // computed apart, at the pet's present star.
    setRows(petStatsAt(pet, pet->getStar(), level), false, false);
    if (_pet_root)
        if (ViewNode* effect = ViewNode::createFromCCB("ccb/object/levelup", nullptr)) {
            // One effect is made per level gained; each is drawn above the model and removes
            // itself when done.
            effect->setAutoRemove(true);
            _pet_root->addChild(effect, 40);
            effect->open();
        }
}

void PetDetailView::onEvolve()
{
    MyPlayer* p = player();
    if (!p)
        return;
    int gold = 0;
    int genes = 0;
    const int code = p->checkEvolvePet(_pet_id, &gold, &genes);
    if (code == 1 || code == 8)
        return;
    // Code 101 opens the evolve window just as 0 does; other codes end here with a message.
    if (code != 0 && code != 101) {
        showCode(code);
        return;
    }
    auto* evolve = ViewNode::createFromCCBAs<PetEvolveView>("ccb/ui/pet-2-1", nullptr, "PetEvolveView");
    if (!evolve)
        return;
    evolve->setAutoRemove(true);
    evolve->updateContent(_pet_id);
    // Closing the window without evolving brings this panel back as it was.
    evolve->setCloseFunction([this] { open(); });
    evolve->setEvolveCall([this] {
        // The pet is looked up again and redrawn with a new model before the panel opens, so it
        // comes back showing the evolved state.
        updateWithPet(pet(), true, true);
        open();
    });
    (_evolve_root ? _evolve_root : this)->addChild(evolve);
    // The panel steps aside with a timeline of its own instead of close(); one of the callbacks
    // above shows it again through open().
    runAnimation("close-2");
}
