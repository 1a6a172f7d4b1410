/*
 * Shows the player's gold, diamonds, level and experience ring, connects the screen's buttons to
 * panels and server requests, and presents what the player obtains with flying effects, sounds,
 * shakes and pop-ups. onAssignMember() fills the member pointers from the layout, layout()
 * connects them and paints the first state, and the messages registered in onEnter() drive the
 * updates after that. Where a panel or prompt needs server data, the click just sends a request
 * and the reply's handler opens it. A layout may lack members, so they are tested before use.
 */
#include "src/view/frame/BackView.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "mylib/component/CustomAction.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/control/ResMgr.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/BattlePass.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/RecordKeys.h"
#include "src/platform/GamePlugin.h"
#include "src/platform/GameStat.h"
#include "src/view/tower/BattleEffect.h"
#include "src/view/events/BattlePassView.h"
#include "src/view/frame/CongratulationView.h"
#include "src/view/frame/GameView.h"
#include "src/view/town/MailView.h"
#include "src/view/frame/MessageView.h"
#include "src/view/frame/PanelSupport.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

const engine::Color4B kOrange(255, 140, 0, 255);
const engine::Color3B kRed(255, 0, 0);

MyPlayer* player()
{
    return GameController::singleton()->getMyPlayer();
}

// The label's own text is the record of what is shown, so it has to stay a plain decimal number; a
// text that does not start with one reads as 0. During a roll this gives the number visible at
// that moment.
int shownNumber(engine::Label* label)
{
    return int(std::strtol(label->getString().c_str(), nullptr, 10));
}

void showCode(int code)
{
    FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(code), 3.0f);
}

std::string text(const char* key)
{
    return NewLocalStringMgr::singleton()->getString(key);
}

// An item of this quality or above is an important find: a sound, a shake, a later pop-up.
constexpr int kImportantQuality = 4;
const char* const kShakeSound = "media/sound/object-1-2";
const char* const kCoinSound = "media/sound/ui-010";
// The most rewards one reply shows.
constexpr std::size_t kMaxShownAssets = 64;

void playSound(const char* path)
{
    AudioMgr::singleton()->playSound(path, false, 0, AUDIO_REPEAT_NONE, AUDIO_PLAY_NONE, 1.0f, 0.0f, 1.0f);
}

// An item id without a template counts as quality 0, which is below the important level, so it is
// presented like an ordinary find.
int templateQuality(unsigned itemID)
{
    ItemTemplate* tmpl = EntityMgr::singleton()->getTemplate<ItemTemplate>(itemID);
    return tmpl ? tmpl->getQuality() : 0;
}

// Importance depends on item quality alone: gold and diamonds are not important here, whatever the
// amount.
bool isImportantAsset(const GameAsset& asset)
{
    return asset.type == ASSET_ITEM && templateQuality(asset.id) >= kImportantQuality;
}

void rollTo(engine::Label* label, int value)
{
    // The old roll is stopped first, or two rolls would write to the same label. The new one then
    // starts from the number the old one had reached, so the display does not jump.
    label->stopAllActions();
    label->runAction(ScrollNumber::create(0.3f, label, shownNumber(label), value));
}

} // namespace

BackView::BackView()
    : _timer(new MyTimer(true))
{
}

BackView::~BackView()
{
    // Gives back the reference the constructor got from new; the timer is held by a plain pointer,
    // so nothing else in this class does it.
    engine::safeRelease(_timer);
}

bool BackView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target != this)
        return ViewNode::onAssignMember(target, name, node);
    struct Button {
        const char* name;
        RichButton** field;
    };
    // Each row pairs a layout name with the address of the field it fills. The addresses belong to
    // this object, so the table cannot be static. A new button needs a row here and another in
    // getButton() to be found by name.
    const Button buttons[] = { { "setting_button", &_setting_button }, { "buygold_button", &_buygold_button },
        { "ad_button", &_ad_button }, { "mission_button", &_mission_button }, { "fashion_button", &_fashion_button },
        { "_mowang_button", &_mowang_button }, { "level_button", &_level_button }, { "first_button", &_first_button } };
    for (const Button& b : buttons) {
        if (name == b.name) {
            *b.field = dynamic_cast<RichButton*>(node);
            ENGINE_ASSERT(*b.field, b.name);
            return true;
        }
    }
    struct Label {
        const char* name;
        engine::Label** field;
    };
    const Label labels[]
        = { { "gold_label", &_gold_label }, { "diamond_label", &_diamond_label }, { "level_label", &_level_label } };
    for (const Label& l : labels) {
        if (name == l.name) {
            *l.field = dynamic_cast<engine::Label*>(node);
            ENGINE_ASSERT(*l.field, l.name);
            return true;
        }
    }
    if (name == "eff_root") {
        VIEW_BIND_MEMBER(_eff_root, node, "eff_root");
        return true;
    }
    struct Root {
        const char* name;
        engine::Node** field;
    };
    // These fields are plain nodes, so the pointer is stored without a cast and the assertion
    // tests for null alone, not for a wrong type.
    const Root roots[]
        = { { "exp_bar_root", &_exp_bar_root }, { "window_root", &_window_root }, { "crystal_root", &_crystal_root } };
    for (const Root& r : roots) {
        if (name == r.name) {
            *r.field = node;
            ENGINE_ASSERT(node, r.name);
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

RichButton* BackView::getButton(const std::string& member) const
{
    const std::pair<const char*, RichButton*> buttons[] = { { "setting_button", _setting_button },
        { "buygold_button", _buygold_button }, { "ad_button", _ad_button }, { "mission_button", _mission_button },
        { "fashion_button", _fashion_button }, { "_mowang_button", _mowang_button }, { "level_button", _level_button },
        { "first_button", _first_button } };
    for (auto& b : buttons)
        if (member == b.first)
            return b.second;
    return nullptr;
}

// A net state of 0 means there is no network. The player is told here, so a caller has nothing
// more to do on false than stop.
bool BackView::checkNetwork()
{
    if (PlatformMgr::singleton()->getNetState() != 0)
        return true;
    MessageView::showWithClose(NewLocalStringMgr::singleton()->getStringWithCode(7),
        NewLocalStringMgr::singleton()->getString("prompt"), nullptr, "", true);
    return false;
}

ViewNode* BackView::openInWindowRoot(const char* file, bool orSelf)
{
    // orSelf decides what happens when the layout has no window root: with true the screen itself
    // becomes the parent, with false nothing is created and null comes back.
    engine::Node* parent = _window_root ? _window_root : (orSelf ? this : nullptr);
    if (!parent)
        return nullptr;
    ViewNode* panel = ViewNode::createFromCCB(file, nullptr);
    if (!panel)
        return nullptr;
    // The panel is placed and added, but open() is not called here. The settings handler calls it
    // itself, after it has set the close function.
    panel->setAutoRemove(true);
    panels::placeInParent(panel, parent);
    parent->addChild(panel);
    return panel;
}

ViewNode* BackView::openOnPanelLayer(const char* file)
{
    ViewNode* panel = ViewNode::createFromCCB(file, nullptr);
    if (!panel)
        return nullptr;
    // Unlike openInWindowRoot(), this puts the panel on the game view's panel layer, centred there
    // and already opened, so it does not depend on this screen's window root.
    GameView* root = GameView::singleton();
    panel->setAutoRemove(true);
    panel->setPosition(root->getCenter());
    panel->open();
    root->addSubView(panel, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
    return panel;
}

void BackView::layout()
{
    if (_crystal_root)
        _crystal_root->setVisible(false);
    if (_setting_button) {
        _setting_button->setClickHandler([this](RichButton*) {
            runAnimation("trackin");
            if (ViewNode* setting = openInWindowRoot("ccb/ui/setting", true)) {
                // The close function undoes the opening step: "trackout" answers the "trackin"
                // above, and the script manager hears of the closing. It is set before open() so
                // that it is in place for the panel's whole time on screen.
                setting->setCloseFunction([this] {
                    runAnimation("trackout");
                    ScriptMgr::singleton()->triggerCloseSetting();
                });
                setting->open();
            }
            ScriptMgr::singleton()->triggerOpenSetting();
        });
    }
    if (_buygold_button)
        _buygold_button->setClickHandler([this](RichButton*) { openOnPanelLayer("ccb/ui/buygold"); });
    if (_ad_button) {
        // Readiness is read once, at layout time. The click itself shows no ad: it asks the
        // server, and the prompt comes with msg_S_AD_INFO().
        _ad_button->setVisible(GamePlugin::singleton()->isInterstitialReady());
        _ad_button->setClickHandler([this](RichButton*) {
            if (checkNetwork())
                GameSession::singleton()->sendAdInfo(0);
        });
    }
    GamePlugin::singleton()->loadInterstitial();
    if (_mission_button) {
        _mission_button->setVisible(false);
        _mission_button->setClickHandler([this](RichButton*) {
            MyPlayer* p = player();
            // Without a player or without a story task no panel is opened and the text of code 272
            // is shown instead.
            if (p && p->getStoryTaskCount() != 0)
                openInWindowRoot("ccb/ui/mission", false);
            else
                showCode(272);
        });
    }
    if (_fashion_button) {
        _fashion_button->setClickHandler([this](RichButton*) {
            // The view is created on the first click and kept for later ones. That is why
            // setAutoRemove(true) is not called as for the other panels: _fashion_view must still
            // be valid when the next click opens it again. A failed creation leaves the field
            // null, so the next click tries again.
            if (!_fashion_view) {
                engine::Node* parent = _window_root ? _window_root : this;
                _fashion_view = ViewNode::createFromCCB("ccb/ui/cos", nullptr);
                if (!_fashion_view)
                    return;
                _fashion_view->setOpenFunction([this] { runAnimation("zoomin"); });
                _fashion_view->setCloseFunction([this] { runAnimation("zoomout"); });
                parent->addChild(_fashion_view);
            }
            _fashion_view->open();
        });
    }
    if (_mowang_button) {
        _mowang_button->setClickHandler([this](RichButton*) {
            if (!checkNetwork())
                return;
            BattlePass* pass = GameController::singleton()->getBattlePass();
            // The request carries the update time of the pass already held, or 0 when there is
            // none.
            GameSession::singleton()->sendBPTaskInfo(pass ? pass->getUpdateTime() : 0, 1);
        });
    }
    if (_level_button) {
        _level_button->setClickHandler([this](RichButton*) {
            if (checkNetwork())
                openInWindowRoot("ccb/ui/lg", false);
        });
    }
    if (_first_button) {
        MyPlayer* p = player();
        // With no player yet the button starts hidden; msg_S_ENTER_GAME() shows it later if the
        // gift is still to be taken.
        _first_button->setVisible(p && !p->getFirstGiftTaken());
        _first_button->setClickHandler([this](RichButton*) {
            if (checkNetwork())
                openInWindowRoot("ccb/ui/fg", false);
        });
    }
    // The amounts are written directly, so updateInfo() at the end of this method finds them equal
    // to the player's and starts no roll. Without this the numbers would roll each time the screen
    // is built.
    MyPlayer* p = player();
    if (_gold_label)
        _gold_label->setString(StringWithFormat("%d", p ? p->getGold() : 0));
    if (_diamond_label)
        _diamond_label->setString(StringWithFormat("%d", p ? p->getDiamond() : 0));
    if (_exp_bar_root) {
        // The ring has to exist before the updateInfo() call below, which sets its fill angle. It
        // sits in the centre of the bar's root with half the root's width as radius, so the root's
        // size in the layout decides the ring's size.
        _exp_ring = FanNode::createWithSegment(51);
        if (_exp_ring) {
            const engine::Size& size = _exp_bar_root->getContentSize();
            _exp_ring->setPosition(size.width * 0.5f, size.height * 0.5f);
            _exp_ring->setClockwise(true);
            _exp_ring->setFanColor(kOrange);
            _exp_ring->setStartAngle(-45);
            _exp_ring->setRadius(size.width * 0.5f);
            _exp_bar_root->addChild(_exp_ring);
        }
    }
    updateInfo();
    updateFunctionContent();
}

void BackView::updateInfo()
{
    MyPlayer* p = player();
    if (!p)
        return;
    // Both labels must be present for either amount to be updated.
    if (_gold_label && _diamond_label) {
        const int gold = p->getGold();
        // Asset and attribute messages both lead here, often with the gold unchanged; the
        // comparison keeps those from starting a roll. If a message comes during a roll, the
        // number shown still differs from the target and the roll starts again from there.
        if (gold != shownNumber(_gold_label)) {
            rollTo(_gold_label, gold);
            _gold_label->setColor(gold > 0 ? engine::Color3B::WHITE : kRed);
        }
        if (p->getDiamond() != shownNumber(_diamond_label))
            rollTo(_diamond_label, p->getDiamond());
    }
    if (_level_label)
        _level_label->setString(StringWithFormat("%d", p->getLevel()));
    if (_exp_ring) {
        const int next = p->getNextLevelExp();
        // A requirement below 1 means there is nothing to measure progress against, so the ring is
        // shown full; this also keeps the division below from dividing by zero.
        if (next < 1) {
            _exp_ring->setFillAngle(360);
        } else {
            // Progress is counted in thousandths: 250 of 1000 experience gives q = 250 and an
            // angle of 90 degrees. The product is taken in 64 bits, since experience above 2147483
            // times 1000 would overflow an int.
            const int64_t q = int64_t(p->getExp()) * 1000 / int64_t(next);
            _exp_ring->setFillAngle(360.0f * float(q) / 1000.0f);
        }
    }
}

void BackView::updateFunctionContent()
{
    if (_fashion_button)
        _fashion_button->setVisible(GameController::singleton()->isFunctionUnlocked(10));
}

engine::Node* BackView::findEntityWithIK(unsigned)
{
    // No entity is found here, so flyReward() falls back to the player for any key.
    return nullptr;
}

void BackView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "C_BEGIN_BG_BLUR", msg_selector(BackView::msg_C_BEGIN_BG_BLUR) },
        { "C_END_BG_BLUR", msg_selector(BackView::msg_C_END_BG_BLUR) },
        { "C_PLAYER_ASSET_CHANGE", msg_selector(BackView::msg_C_PLAYER_ASSET_CHANGE) },
        { "C_PLAYER_ATTRIB_CHANGE", msg_selector(BackView::msg_C_PLAYER_ATTRIB_CHANGE) },
        { "C_PLAYER_LEVEL_UP", msg_selector(BackView::msg_C_PLAYER_LEVEL_UP) },
        { "C_OBTAIN_BASE_ASSET", msg_selector(BackView::msg_C_OBTAIN_BASE_ASSET) },
        { "C_OBTAIN_ASSETS", msg_selector(BackView::msg_C_OBTAIN_ASSETS) },
        { "C_OBTAIN_ITEM", msg_selector(BackView::msg_C_OBTAIN_ITEM) },
        { "C_OBTAIN_ASSET", msg_selector(BackView::msg_C_OBTAIN_ASSET) },
        { "S_CHECK_NEWS", msg_selector(BackView::msg_S_CHECK_NEWS) },
        { "S_GET_MAIL_CONTENT", msg_selector(BackView::msg_S_GET_MAIL_CONTENT) },
        { "S_AD_INFO", msg_selector(BackView::msg_S_AD_INFO) },
        { "S_BP_REWARD_INFO", msg_selector(BackView::msg_S_BP_REWARD_INFO) },
        { "C_AD_OPEN", msg_selector(BackView::msg_C_AD_OPEN) },
        { "C_AD_CLOSE", msg_selector(BackView::msg_C_AD_CLOSE) },
        { "C_FUNCTION_UNLOCK", msg_selector(BackView::msg_C_FUNCTION_UNLOCK) },
        { "S_ENTER_GAME", msg_selector(BackView::msg_S_ENTER_GAME) },
        { "S_FIRST_IAP_GIFT", msg_selector(BackView::msg_S_FIRST_IAP_GIFT) },
    };
    addViewMessages(this, kHandlers);
}

void BackView::onExit()
{
    // Ends the registrations made in onEnter(), so that messages do not reach a screen that has
    // left the scene.
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

void BackView::msg_C_BEGIN_BG_BLUR(unsigned, engine::Ref*)
{
    if (!getSwitchEffect())
        return;
    // The blur grows with t over 0.4 s. The action runs on this node, and _eff_root is tested at
    // each step because the layout may lack it.
    runAction(CustomAction::create(0.4f, [this](engine::Node*, float t) {
        if (_eff_root)
            _eff_root->setBlur(t, 8, 0.4f * t, 4);
    }));
}

void BackView::msg_C_END_BG_BLUR(unsigned, engine::Ref*)
{
    if (!getSwitchEffect())
        return;
    // Runs the opening blur backwards in half the time: at t = 0 the values are those the opening
    // ends with at t = 1, and at t = 1 they are 0. The constants in both handlers must match, or
    // the blur would jump.
    runAction(CustomAction::create(0.2f, [this](engine::Node*, float t) {
        if (_eff_root)
            _eff_root->setBlur(1 - t, 8, 0.4f * (1 - t), 4);
    }));
}

void BackView::msg_C_PLAYER_ASSET_CHANGE(unsigned, engine::Ref*)
{
    updateInfo();
}

void BackView::msg_C_PLAYER_ATTRIB_CHANGE(unsigned, engine::Ref*)
{
    updateInfo();
}

void BackView::msg_C_FUNCTION_UNLOCK(unsigned, engine::Ref*)
{
    updateFunctionContent();
}

void BackView::msg_S_CHECK_NEWS(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    // A reply without "nbp" leaves this button's mark as it was. With it, the mark shows when
    // either the server's flag is set or the pass held here has a newly finished task.
    if (_mowang_button && dict->hasKey("nbp")) {
        BattlePass* pass = GameController::singleton()->getBattlePass();
        _mowang_button->setNewsVisible(dict->boolForKey("nbp") || (pass && pass->hasNewFinTask()));
    }
    if (_level_button)
        _level_button->setNewsVisible(dict->boolForKey("lvf"));
    if (_first_button)
        _first_button->setNewsVisible(dict->boolForKey("isf"));
}

void BackView::msg_S_ENTER_GAME(unsigned, engine::Ref*)
{
    MyPlayer* p = player();
    // This handler can show the button but does not hide it; hiding after the gift is the work of
    // msg_S_FIRST_IAP_GIFT().
    if (_first_button && p && !p->getFirstGiftTaken())
        _first_button->setVisible(true);
}

void BackView::msg_S_FIRST_IAP_GIFT(unsigned, engine::Ref*)
{
    if (_first_button)
        _first_button->setVisible(false);
}

// What the player obtains

namespace
{

unsigned playerIK()
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    return player ? player->getIndexKey() : 0;
}

// Starts the first of a chain of effects, each linked after the one before it.
void startChain(const std::vector<SpecialEffect*>& chain)
{
    // All links are made before the first effect starts, so each effect knows its follower by
    // then. An empty chain starts nothing, and a single effect is simply started.
    for (std::size_t i = 1; i < chain.size(); ++i)
        chain[i - 1]->addNextEffects(chain[i], nullptr);
    if (!chain.empty())
        chain.front()->startEffect();
}

} // namespace

void BackView::setupObtainEffect(SpecialEffect* effect, unsigned sourceIK, unsigned targetIK, float callTime)
{
    // The two names given to setup() depend on whether the player is in the tower. The obtain
    // handlers all come through here, so the choice is made in one place; each effect also gets a
    // new id of its own.
    const bool tower = GameController::singleton()->isInTower();
    effect->setup(newIncID(), tower ? "scene_front" : "myplayer", tower ? "target" : "popup", sourceIK, targetIK);
    effect->setCallTime(callTime);
}

void BackView::flyReward(RewardEffect* effect, unsigned targetIK)
{
    // A null effect is accepted, so callers may pass on the result of a failed creation without a
    // test.
    if (!effect)
        return;
    // The given key is used only when it is not 0 and its entity can be found; otherwise the
    // reward goes to the player.
    setupObtainEffect(effect, 0, targetIK && findEntityWithIK(targetIK) ? targetIK : playerIK(), 0.5f);
    effect->startEffect();
}

void BackView::msg_C_PLAYER_LEVEL_UP(unsigned, engine::Ref*)
{
    if (SpecialEffect* glow = SpecialEffect::createWithCCB("ccb/object/levelup")) {
        glow->setup(newIncID(), "source_front_fix", "", playerIK(), 0);
        glow->startEffect();
    }
    // One random bit chooses between the two level-up sounds. The sound does not depend on the
    // glow: it plays even if that effect could not be created.
    AudioMgr::singleton()->playGroupSound(
        StringWithFormat("media/sound/levelup-%d", (engine::arc4random() & 1) == 1 ? 2 : 1), "MyPlayer");
}

void BackView::msg_C_OBTAIN_BASE_ASSET(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const int exp = dict->intForKey("exp");
    const int gold = dict->intForKey("gold");
    const int diamonds = dict->intForKey("diamond");
    std::vector<SpecialEffect*> chain;
    // Each row holds one amount and zeros, so every kind gets an effect of its own, in the order
    // experience, gold, diamonds. With exp 50, gold 0 and diamond 5 the chain has two effects: 50
    // experience, then 5 diamonds.
    const int amounts[][3] = { { exp, 0, 0 }, { 0, gold, 0 }, { 0, 0, diamonds } };
    for (const auto& amount : amounts) {
        if (amount[0] == 0 && amount[1] == 0 && amount[2] == 0)
            continue;
        if (RewardEffect* effect = RewardEffect::createWithAsset(amount[0], amount[1], amount[2])) {
            setupObtainEffect(effect, 0, playerIK(), 0.5f);
            chain.push_back(effect);
        }
    }
    startChain(chain);
    // Experience alone makes no coin sound.
    if (gold != 0 || diamonds != 0)
        playSound(kCoinSound);
}

void BackView::shake()
{
    playSound(kShakeSound);
    runAnimationCover("shake-1");
}

void BackView::msg_C_OBTAIN_ASSETS(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    engine::Array* list = dict->arrayForKey("as");
    if (!list)
        return;
    // The rewards fly one after another: an important item holds its place 0.8 s, the others 0.5 s,
    // and the screen shakes when an important one arrives.
    float sum = 0;
    bool coins = false;
    std::vector<SpecialEffect*> chain;
    // Entries past the limit are not shown; this handler only presents the rewards, so the cut
    // changes nothing the player owns.
    const std::size_t count = std::min<std::size_t>(list->count(), kMaxShownAssets);
    for (std::size_t i = 0; i < count; ++i) {
        const GameAsset asset = ResMgr::getAssetFromDictionary(list->objectAtIndex(i));
        RewardEffect* effect = RewardEffect::createWithAsset(asset);
        // An asset without an effect is skipped before sum grows, so it leaves no gap in the
        // timing.
        if (!effect)
            continue;
        const bool important = isImportantAsset(asset);
        const float callTime = important ? 0.8f : 0.5f;
        setupObtainEffect(effect, 0, playerIK(), callTime);
        chain.push_back(effect);
        // The reward's own time is added before the shake is scheduled, so the shake falls at the
        // end of its place. For an ordinary, an important and an ordinary reward sum goes 0.5,
        // 1.3, 1.8 and the screen shakes at 1.3 s.
        sum += callTime;
        if (important)
            delayAction(sum, [this] { shake(); });
        // The flag gathers over the whole list so that the coin sound plays once, not once per
        // reward.
        coins = coins || asset.type == ASSET_GOLD || asset.type == ASSET_DIAMOND;
    }
    startChain(chain);
    if (coins)
        playSound(kCoinSound);
}

void BackView::showObtained(bool important, const std::function<void()>& show)
{
    // An ordinary find is shown before this returns. An important one shakes the screen now and is
    // shown 0.3 s later, when the caller's locals are gone, so show must hold its own copies of
    // what it uses.
    if (!important) {
        show();
        return;
    }
    shake();
    delayAction(0.3f, show);
}

void BackView::msg_C_OBTAIN_ITEM(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const unsigned ik = dict->uintForKey("ik");
    Item* item = ik ? EntityMgr::singleton()->getEntity<Item>(ik) : nullptr;
    MYLIB_CHECK_RETURN_VOID(item);
    // The item is kept until its pop-up has shown, or until the pop-up is dropped with the screen;
    // the bag may let it go meanwhile.
    item->retain();
    // The pointer takes over the one reference retained above, and its deleter gives it back when
    // the last copy is gone, the callback's copy included. A further release() here would be one
    // too many.
    const std::shared_ptr<Item> held(item, [](Item* kept) { kept->release(); });
    const unsigned source = dict->uintForKey("src");
    showObtained(item->getQuality() >= kImportantQuality, [this, held, source] {
        CongratulationView::singleton()->showWithItem(held.get());
        RewardEffect* effect = RewardEffect::createWithCCB("ccb/object/reward-1");
        if (effect)
            effect->setItemInfo(held.get());
        flyReward(effect, source);
    });
    // The script hears of the item at once, without waiting for a delayed pop-up. held is still in
    // scope, so the item is valid here even if the bag has let it go. An item without a template
    // is reported with type 0.
    ItemTemplate* tmpl = item->getTemplate();
    ScriptMgr::singleton()->triggerObtainItem(item->getTemplateID(), tmpl ? int(tmpl->getType()) : 0);
}

void BackView::msg_C_OBTAIN_ASSET(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const GameAsset asset = ResMgr::getAssetFromDictionary(dict->objectForKey("ga"));
    const unsigned source = dict->uintForKey("src");
    // The asset is a plain value copied into the callback, so unlike the item above it needs no
    // reference to outlast the delay.
    showObtained(isImportantAsset(asset), [this, asset, source] {
        CongratulationView::singleton()->showWithAsset(asset);
        RewardEffect* effect = RewardEffect::createWithCCB("ccb/object/reward-1");
        if (effect)
            effect->setAssetInfo(asset);
        flyReward(effect, source);
    });
    // Only items are reported to the script, and only those with a known template; here a missing
    // template means no report at all.
    if (asset.type == ASSET_ITEM) {
        if (ItemTemplate* tmpl = EntityMgr::singleton()->getTemplate<ItemTemplate>(asset.id))
            ScriptMgr::singleton()->triggerObtainItem(asset.id, int(tmpl->getType()));
    }
}

// Server windows

namespace
{

// The numbers may go up to 4294967295, the greatest unsigned 32-bit value, so they are read with
// uintValue(): an int would not hold the upper half of that range.
const RecordKey kMailContentKeys[] = {
    { "mt", RecordKind::INT, 0, 4294967295.0, 0 },
    { "id", RecordKind::INT, 0, 4294967295.0, 0 },
    { "ti", RecordKind::TEXT, 0, 0, 0 },
    { "se", RecordKind::TEXT, 0, 0, 0 },
    { "ts", RecordKind::INT, 0, 4294967295.0, 0 },
    { "co", RecordKind::TEXT, 0, 0, 0 },
    { "gi", RecordKind::TEXT, 0, 0, 0 },
};

} // namespace

void BackView::msg_S_GET_MAIL_CONTENT(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const int r = dict->intForKey("r");
    // A code of 1 or above is a refusal: its text is shown and no window opens.
    if (r >= 1) {
        showCode(r);
        return;
    }
    engine::Dictionary* mail = dict->dictForKey("mc");
    if (!mail)
        return;
    const RecordReader reader(mail, "mail content", kMailContentKeys);
    MailRecord record;
    // The reply's short keys are turned into the names the mail window is given. The unsigned
    // numbers are stored as double, which holds every 32-bit value exactly.
    record["type"] = engine::Value(double(reader.uintValue("mt")));
    record["id"] = engine::Value(double(reader.uintValue("id")));
    record["title"] = engine::Value(reader.textValue("ti"));
    record["sender"] = engine::Value(reader.textValue("se"));
    record["create_time"] = engine::Value(double(reader.uintValue("ts")));
    record["content"] = engine::Value(FormatString(reader.textValue("co")));
    record["gift"] = engine::Value(reader.textValue("gi"));
    if (MailContent* content = MailContent::createFromCCB("ccb/ui/window-6-1", nullptr)) {
        GameView* root = GameView::singleton();
        content->setPosition(root->getCenter());
        content->setAutoRemove(true);
        // The window gets its record before it is opened, so it does not open empty.
        content->updateWithData(record);
        content->open();
        root->addSubView(content, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
    }
    // Sent after every accepted mail, even when the window could not be created.
    GameSession::singleton()->sendCheckNews(true, true, true, false, 0);
}

GameAsset BackView::adReward(int mode)
{
    // Mode 1 names one item in the endless map and 40 diamonds elsewhere; every other mode names
    // 30 diamonds. The result only words the prompt of msg_S_AD_INFO(); nothing is given to the
    // player here.
    if (mode != 1)
        return GameAsset(ASSET_DIAMOND, 0, 30);
    if (GameController::singleton()->isInEndlessMap())
        return GameAsset(ASSET_ITEM, 400065, 1);
    return GameAsset(ASSET_DIAMOND, 0, 40);
}

void BackView::msg_S_AD_INFO(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    if (int r = dict->intForKey("r")) {
        showCode(r);
        return;
    }
    const int mode = dict->intForKey("mode");
    const int count = dict->intForKey("cnt");
    // The text is chosen by the same mode and map test as in adReward(). The two must change
    // together, or the prompt's wording would not fit the reward put into it.
    const char* key
        = mode != 1 ? "useful_051" : (GameController::singleton()->isInEndlessMap() ? "useful_197" : "useful_192");
    const std::string content = FormatFirstValue(text(key), ResMgr::getAssetString(adReward(mode), 0.7f));
    // The ad may end after this screen has left: the view is kept until then.
    retain();
    // Takes over the reference retained above. Both callbacks copy self, so the view lives until
    // the last copy is destroyed, even if the prompt is never confirmed.
    std::shared_ptr<BackView> self(this, [](BackView* view) { view->release(); });
    auto confirm = [self, mode, count] {
        // The count is compared when the player confirms, not when the prompt opens. If the reply
        // said 4 and the controller has reached 5 meanwhile, the prompt is out of date: code 3 is
        // shown and no ad starts.
        if (GameController::singleton()->getAdRequestCount() != count) {
            showCode(3);
            return;
        }
        // The finish is sent from the ad's own callback, so an ad that could not be shown reports
        // nothing to the server; the player sees code 284 instead.
        const bool shown = GamePlugin::singleton()->showInterstitial([self, mode] {
            if (self->_ad_button)
                self->_ad_button->setVisible(false);
            GameSession::singleton()->sendAdFinish(mode);
            GameStat::singleton()->onCustomEvent("AdMain", 0, nullptr);
        });
        if (!shown)
            showCode(284);
    };
    if (MessageView* box
        = MessageView::showWithConfirmCancel(content, text("useful_050"), confirm, nullptr, "", "", true))
        box->setImmediate(false);
}

void BackView::msg_S_BP_REWARD_INFO(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    if (int r = dict->intForKey("r")) {
        showCode(r);
        return;
    }
    BattlePassView* pass = BattlePassView::createFromCCB("ccb/ui/dc", nullptr);
    if (!pass)
        return;
    pass->setAutoRemove(true);
    // The panel is filled from the reply before it opens. It is added to the window root, or to
    // the screen itself when the layout has none.
    pass->updateWithData(dict);
    pass->open();
    (_window_root ? _window_root : this)->addChild(pass);
}
