/*
 * Draws a unit with one or more skeletons and plays the timelines that fit its state and facing.
 * The animation methods look the unit up by _index_key, build a timeline name and play it on every
 * skeleton, mostly on a track numbered after the unit's state. Listeners on the model from
 * initWithFile() pass starts, loops and events back to the controller under the same key and
 * track. Skeletons, effect part nodes and the popup dialog are retained here and released in the
 * destructor, so each pointer stored needs its own retain().
 */
#include "src/view/tower/UnitNode.h"

#include <cstdint>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "mylib/component/CustomAction.h"
#include "src/control/GameController.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Unit.h"
#include "src/view/town/DialogView.h"

namespace
{

const char* const kEmptyImage = "image/empty.png";

// One entry of a ","-separated event text picked at random; "" when the text has none.
std::string pickOne(const std::string& text)
{
    std::vector<std::string> names = SplitString(text.c_str(), ',');
    // An empty list would make the modulo below divide by zero.
    if (names.empty())
        return std::string();
    return names[engine::arc4random() % names.size()];
}

} // namespace

UnitNode* UnitNode::createWithFile(const std::string& json, const std::string& atlas, float scale)
{
    return engine::createWithInitFunction<UnitNode>(
        [&](UnitNode* node) { return node->initWithFile(json, atlas, scale); });
}

UnitNode::UnitNode()
    : _relax_countdown(int(engine::arc4random() % 3 + 3))
{
}

UnitNode::~UnitNode()
{
    // The listeners hold a bare pointer to this node. They are cleared before the release because
    // a skeleton with another owner would live on and call into a destroyed node.
    for (CustomSkeleton* skel : _skels) {
        skel->setStartListener(nullptr);
        skel->setCompleteListener(nullptr);
        skel->setEventListener(nullptr);
        skel->release();
    }
    for (engine::Node* node : _effect_part_nodes)
        node->release();
    engine::safeRelease(_popup_dialog);
}

std::string UnitNode::partImageName(const std::string& folder, unsigned slot, unsigned model, unsigned attachment)
{
    // Numbers are padded, not cut: folder "a/", slot 7, model 120 and attachment 1 give
    // "a/007-120-01.png". The folder must bring its own slash.
    return StringWithFormat("%s%03u-%03u-%02u.png", folder.c_str(), slot, model, attachment);
}

Unit* UnitNode::findUnit() const
{
    // Key 0 means that no unit is attached. The unit is looked up afresh on each call and no
    // pointer to it is stored, so callers must handle a null result.
    if (_index_key == 0)
        return nullptr;
    return EntityMgr::singleton()->getEntity<Unit>(_index_key);
}

int UnitNode::clampedFacing(Direction direction)
{
    // Timeline names use facings 1 to 3 only; a value outside goes to the nearer end, so 0 gives 1
    // and 4 gives 3.
    int d = int(direction);
    return d < 1 ? 1 : d > 3 ? 3 : d;
}

CustomSkeleton* UnitNode::makeModel(const std::string& json, const std::string& atlas, float scale)
{
    return CustomSkeleton::createWithJsonFile(
        StringWithFormat("%s.json", json.c_str()), StringWithFormat("%s.atlas", atlas.c_str()), scale);
}

bool UnitNode::initWithFile(const std::string& json, const std::string& atlas, float scale)
{
    if (!ViewNode::init()) {
        CheckFailed("Super::init()", __FILE__, __func__, __LINE__);
        return false;
    }
    // The slash stays in the folder, as partImageName() joins the texts directly:
    // "spine/hero/body" gives "spine/hero/", and a name without a slash gives an empty folder.
    std::size_t slash = json.find_last_of('/');
    _skin_folder = slash == std::string::npos ? std::string() : json.substr(0, slash + 1);
    // The roots are built once and survive a second call, which swaps only the models. Their
    // orders 0, 20, 40 and 60 stack them from back to front, with the models inside _effect_root.
    if (!_effect_root) {
        _fixed_bottom_root = engine::Node::create();
        addChild(_fixed_bottom_root, 0);
        _effect_root = EffectNode::create();
        _effect_root->setContentSize(engine::Size(680, 680));
        // The anchor falls on (680 * 0.5, 680 * 0.125) = (340, 85), the point where the models are
        // placed. A model thus stands on this node's origin, and flipping the root with
        // setScaleX() turns it in place.
        _effect_root->setAnchorPoint(engine::Vec2(0.5f, 0.125f));
        _effect_root->setIgnoreAnchorPointForPosition(false);
        addChild(_effect_root, 20);
        _front_root = engine::Node::create();
        addChild(_front_root, 40);
        _fixed_front_root = engine::Node::create();
        addChild(_fixed_front_root, 60);
    }
    CustomSkeleton* model = makeModel(json, atlas, scale);
    // All earlier skeletons go, those from addModelWithFile() included, so extra models have to be
    // added again after this call.
    for (CustomSkeleton* skel : _skels) {
        skel->setStartListener(nullptr);
        skel->setCompleteListener(nullptr);
        skel->setEventListener(nullptr);
        skel->removeFromParent();
        skel->release();
    }
    _skels.clear();
    // A model that could not be made still counts as success: the node lives on with an empty
    // _skels, and the loops over it do nothing.
    if (!model)
        return true;
    model->setPosition(engine::Vec2(340, 85));
    _effect_root->addChild(model, 40);
    model->setStartListener([this](engine::TrackEntry* entry) { onAnimationStart(entry->trackIndex); });
    model->setCompleteListener(
        [this](engine::TrackEntry* entry) { onAnimationComplete(entry->trackIndex, entry->completedLoops); });
    model->setEventListener([this](engine::TrackEntry* entry, const engine::SkeletonEvent& event) {
        onAnimationEvent(entry->trackIndex, event.name, event.intValue, event.floatValue, event.stringValue);
    });
    model->retain();
    _skels.push_back(model);
    return true;
}

void UnitNode::addModelWithFile(const std::string& json, const std::string& atlas, float scale)
{
    CustomSkeleton* model = makeModel(json, atlas, scale);
    if (!model || !_effect_root)
        return;
    model->setPosition(engine::Vec2(340, 85));
    // Order 0 puts an extra model behind the main one at 40. It gets no listeners, so starts,
    // loops and events are reported once per unit, not once per model.
    _effect_root->addChild(model, 0);
    model->retain();
    _skels.push_back(model);
}

// ---- choosing and playing ----------------------------------------------------------------------

UnitAnimate UnitNode::getAnimateWithState()
{
    Unit* unit = findUnit();
    if (!unit)
        return UnitAnimate(std::string(), 0.0f);
    int d = clampedFacing(unit->getDirection());
    // There is no drawing of its own for RIGHT; the picture is flipped with a scale of -1.
    float scale = unit->getDirection() == Direction::RIGHT ? -1.0f : 1.0f;
    const char* pattern = nullptr;
    // A fainted unit is shown standing whatever its state says, so this test comes before the
    // switch.
    if (unit->isAbnormal(AbnormalStatus::FAINT)) {
        pattern = "stand-1-%d";
    } else {
        switch (unit->getState()) {
        case UnitState::STAND:
            pattern = "stand-1-%d";
            break;
        case UnitState::MOVE:
        case UnitState::FLEE:
            pattern = "run-1-%d";
            break;
        case UnitState::ATTACK:
            pattern = "attack-1-%d";
            break;
        case UnitState::READY:
            pattern = "ready-1-%d";
            break;
        case UnitState::HIDE:
            pattern = "hide-1-%d";
            break;
        default:
            break;
        }
    }
    // An attack with facing 2 gives "attack-1-2". A state without a pattern gives an empty name,
    // which spineAnimate() turns down.
    return UnitAnimate(pattern ? StringWithFormat(pattern, d) : std::string(), scale);
}

UnitAnimate UnitNode::getSkillAnimate(int action)
{
    Unit* unit = findUnit();
    if (!unit)
        return UnitAnimate(std::string(), 0.0f);
    float scale = unit->getDirection() == Direction::RIGHT ? -1.0f : 1.0f;
    return UnitAnimate(StringWithFormat("skill-%d-%d", action, clampedFacing(unit->getDirection())), scale);
}

void UnitNode::spineAnimate(int track, const std::string& anim, bool loop, float rate)
{
    MYLIB_CHECK_RETURN_VOID(_skels.size() > 0 && anim.length() > 0);
    for (CustomSkeleton* skel : _skels) {
        engine::TrackEntry* playing = skel->getCurrent(track);
        // The time has to be read before clearTracks() drops the entry; -1 marks that nothing was
        // playing on the track.
        float reached = playing ? playing->getTrackTime() : -1.0f;
        skel->clearTracks();
        skel->setToSetupPose();
        // A rate of 0 or less keeps the current speed; idleAnimate() relies on this by passing 0.
        if (rate > 0)
            skel->setTimeScale(rate);
        engine::TrackEntry* entry = skel->setAnimation(track, anim, loop);
        // Track 1 goes on from the time it had reached, so a change of facing does not restart the
        // movement. The last-applied time moves with it, which keeps events before that point from
        // firing again. Other tracks start from 0.
        if (entry && track == 1 && reached >= 0) {
            entry->setTrackTime(reached);
            entry->setAnimationLast(reached);
        }
    }
}

void UnitNode::spineAnimates(int track, const std::vector<std::string>& anims, bool loop, float rate)
{
    MYLIB_CHECK_RETURN_VOID(anims.size() > 0);
    float dt = engine::Director::getInstance()->getDeltaTime();
    for (CustomSkeleton* skel : _skels) {
        skel->clearTracks();
        skel->setToSetupPose();
        if (rate > 0)
            skel->setTimeScale(rate);
        // All names but the last play once, in order, and only the last may loop: appear-1-2
        // followed by stand-1-2 ends in an endless stand.
        for (std::size_t i = 0; i + 1 < anims.size(); ++i)
            skel->addAnimation(track, anims[i], false, 0);
        skel->addAnimation(track, anims.back(), loop, 0);
        // The fresh queue is advanced by one frame right away instead of waiting for the next
        // regular update.
        skel->update(dt);
    }
}

void UnitNode::setMirror(float scale)
{
    // Only these two roots flip. The fixed roots and the popup dialog hang on the node itself, so
    // their content keeps its orientation.
    if (_effect_root)
        _effect_root->setScaleX(scale);
    if (_front_root)
        _front_root->setScaleX(scale);
}

void UnitNode::animateWithState(bool loop, float rate)
{
    Unit* unit = findUnit();
    if (!unit)
        return;
    UnitAnimate animate = getAnimateWithState();
    // The state's number serves as the track, so the controller can tell from the reported track
    // which state an animation was started for.
    spineAnimate(int(unit->getState()), animate.first, loop, rate);
    setMirror(animate.second);
}

void UnitNode::idleAnimate()
{
    Unit* unit = findUnit();
    if (!unit)
        return;
    // Track 0 is used whatever the unit's state is, and loops finished on it count towards the
    // next relaxAnimate().
    spineAnimate(0, StringWithFormat("stand-1-%d", clampedFacing(unit->getDirection())), true, 0);
    setMirror(unit->getDirection() == Direction::RIGHT ? -1.0f : 1.0f);
}

void UnitNode::appearAnimate()
{
    Unit* unit = findUnit();
    if (!unit)
        return;
    int d = clampedFacing(unit->getDirection());
    playOnStateTrack({ StringWithFormat("appear-1-%d", d), StringWithFormat("stand-1-%d", d) });
}

void UnitNode::playOnStateTrack(const std::vector<std::string>& names)
{
    if (Unit* unit = findUnit())
        spineAnimates(int(unit->getState()), names, true, 0);
}

void UnitNode::relaxAnimate() { }

void UnitNode::dieAnimate()
{
    for (CustomSkeleton* skel : _skels)
        skel->clearTracks();
    // White rises for 0.2 s, fades for 0.6 s and rests for 0.2 s, after which the node removes
    // itself, 1.0 s in all. The casts hold because the sequence runs on this UnitNode.
    auto flash = CustomAction::create(0.2f, [](engine::Node* target, float t) {
        if (EffectNode* root = static_cast<UnitNode*>(target)->getEffectRoot())
            root->setWhite(t, 1);
    });
    auto fade = CustomAction::create(0.6f, [](engine::Node* target, float t) {
        if (EffectNode* root = static_cast<UnitNode*>(target)->getEffectRoot())
            root->setWhite(1, 1 - t);
    });
    runAction(engine::Sequence::createWithVector(
        { flash, fade, engine::DelayTime::create(0.2f), engine::RemoveSelf::create() }));
    // The death effect is a child of _front_root, so it leaves together with this node at the end
    // of the sequence. Its side follows the current mirror, and "left" is also used when there is
    // no effect root.
    if (ViewNode* death = ViewNode::createFromCCB("ccb/object/usefuldeath", nullptr)) {
        death->runAnimation(_effect_root && _effect_root->getScaleX() > 0 ? "right" : "left");
        if (_front_root)
            _front_root->addChild(death);
    }
}

void UnitNode::setActionRate(float rate)
{
    // The rate is passed on as it is, zero included, unlike in spineAnimate().
    for (CustomSkeleton* skel : _skels)
        skel->setTimeScale(rate);
}

void UnitNode::setPaused(bool on)
{
    for (CustomSkeleton* skel : _skels)
        skel->setPaused(on);
}

void UnitNode::setInView(bool on)
{
    for (CustomSkeleton* skel : _skels)
        skel->setInView(on);
}

// ---- reports from the models -------------------------------------------------------------------

void UnitNode::onAnimationStart(int track)
{
    GameController::singleton()->feedbackUnitAnimationStart(_index_key, track);
}

void UnitNode::onAnimationComplete(int track, int loops)
{
    GameController::singleton()->feedbackUnitAnimationComplete(_index_key, track, loops);
    if (track != 0)
        return;
    // Only loops on track 0 count. When the countdown runs out, it restarts at a random 4 to 9
    // loops.
    --_relax_countdown;
    if (_relax_countdown <= 0) {
        relaxAnimate();
        _relax_countdown = int(engine::arc4random() % 6 + 4);
    }
}

void UnitNode::onAnimationEvent(int track, const std::string& name, int number, float real, const std::string& text)
{
    // The controller hears of every event, also those with names not handled below.
    GameController::singleton()->feedbackUnitAnimationEvent(_index_key, track, name, number, real, text);
    if (name == "sound-1" || name == "sound-2") {
        std::string sound = pickOne(text);
        if (!sound.empty())
            AudioMgr::singleton()->playSound("media/sound/" + sound, false, 0, 0, 0, 1.0f, 0.0f, 1.0f);
    } else if (name == "gsound-1" || name == "gsound-2") {
        std::string sound = pickOne(text);
        if (!sound.empty()) {
            // The unit may be gone by the time the event fires; the sound is then played with an
            // empty group name.
            Unit* unit = findUnit();
            AudioMgr::singleton()->playGroupSound("media/sound/" + sound, unit ? unit->realType() : std::string());
        }
    } else if (name == "shake-t") {
        // The event text lists shake animations, and the message carries the one picked; with no
        // name in the text nothing is posted.
        std::string anim = pickOne(text);
        if (!anim.empty()) {
            auto* payload = engine::Dictionary::create();
            payload->setString("anim", anim);
            MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_TOWER_SHAKE"), payload);
        }
    }
}

// ---- dressing ----------------------------------------------------------------------------------

void UnitNode::changeEquipment(unsigned slot, unsigned model, unsigned attachment)
{
    CustomSkeleton* main = getMainSkeleton();
    if (!main)
        return;
    std::string image = partImageName(_skin_folder, slot, model, attachment);
    std::string slotName = StringWithFormat("%03u", slot);
    std::string attachmentName = StringWithFormat("%02u", attachment);
    // Only a part whose image exists is recorded for resetEquipments(). A missing one gets the
    // empty image at once, so the slot does not go on showing the previous part.
    if (engine::FileUtils::getInstance()->isFileExist(image)) {
        main->setSlotTexture(slotName, attachmentName, image);
        EquipmentPart part;
        part.slot = slot;
        part.attachment = int(attachment);
        _changed_parts.insert(part);
    } else {
        main->setSlotTexture(slotName, attachmentName, kEmptyImage);
        OutputString(OUTPUT_WARNING, 12, "can't find '%s' for changing equipment.", image.c_str());
    }
}

void UnitNode::batchChangeEquipments(unsigned model, const std::vector<EquipmentPart>& parts)
{
    for (const EquipmentPart& part : parts)
        changeEquipment(part.slot, model, unsigned(part.attachment));
}

void UnitNode::setEquipmentColorWithSlot(unsigned slot, const engine::Color4F& color)
{
    CustomSkeleton* main = getMainSkeleton();
    if (!main)
        return;
    // Only the colour from before the first change is kept. A slot tinted red and then blue
    // therefore returns to its original colour on reset, not to red.
    engine::Color4F previous = main->setAttachmentsColorBySlotName(StringWithFormat("%03u", slot), color);
    if (_slot_colors.find(slot) == _slot_colors.end())
        _slot_colors[slot] = previous;
}

void UnitNode::setSlotVisible(unsigned slot, bool visible)
{
    // Visibility goes to every skeleton, while textures and colours are changed on the main one
    // only.
    for (CustomSkeleton* skel : _skels)
        skel->setSlotVisible(StringWithFormat("%03u", slot), visible);
}

void UnitNode::batchSlotsVisible(const std::vector<int>& slots, bool visible)
{
    for (int slot : slots)
        setSlotVisible(unsigned(slot), visible);
}

engine::Node* UnitNode::getSlotNode(const std::string& slotName)
{
    CustomSkeleton* main = getMainSkeleton();
    if (!main || slotName.empty())
        return nullptr;
    return main->getNodeBySlot(slotName, true);
}

void UnitNode::addEffectPartNode(engine::Node* node)
{
    // The node must not be null, and the caller attaches it to a parent. The reference taken here
    // lasts until resetEquipments() or the destructor.
    node->retain();
    _effect_part_nodes.push_back(node);
}

void UnitNode::resetEquipments()
{
    CustomSkeleton* main = getMainSkeleton();
    if (!main)
        return;
    // Changed parts are blanked, not given back an earlier image, so a caller that wants the base
    // look has to dress the unit again.
    for (const EquipmentPart& part : _changed_parts)
        main->setSlotTexture(
            StringWithFormat("%03u", part.slot), StringWithFormat("%02u", unsigned(part.attachment)), kEmptyImage);
    for (auto& entry : _slot_colors)
        main->setAttachmentsColorBySlotName(StringWithFormat("%03u", entry.first), entry.second);
    for (engine::Node* node : _effect_part_nodes) {
        // The node leaves its parent while the reference held here still keeps it valid; releasing
        // first could destroy it too early.
        node->removeFromParent();
        node->release();
    }
    _changed_parts.clear();
    _slot_colors.clear();
    _effect_part_nodes.clear();
    main->resetSlotsVisible();
}

void UnitNode::updateBaseSkin(const std::vector<int>& values)
{
    // Seven values are needed: the base number first, then one choice for each of the slot groups
    // 1 to 6.
    if (values.size() < 7)
        return;
    // Body values come from saves and replies: a skin number outside what a model can name is left out.
    const int64_t b = int64_t(values[0]) * 10;
    // A skin number is the base times ten plus the choice: base 12 and choice 3 give 123. The sum
    // is made in 64 bits so that a large base cannot overflow before the range check.
    auto skin = [b](int64_t value, unsigned* id) {
        const int64_t sum = b + value;
        if (sum < 0 || sum > int64_t(UINT32_MAX))
            return false;
        *id = unsigned(sum);
        return true;
    };
    ResMgr* res = ResMgr::singleton();
    // Base models go on first, because a later change to the same slot replaces them.
    for (auto& entry : res->getSkinBaseModel())
        changeEquipment(entry.first.slot, unsigned(entry.second), unsigned(entry.first.attachment));
    std::set<EquipmentPart, EquipmentPartLess> covered;
    unsigned id = 0;
    for (int i = 1; i <= 6; ++i)
        for (const EquipmentPart& part : res->getSkinSlots(i)) {
            if (skin(values[std::size_t(i)], &id))
                changeEquipment(part.slot, id, unsigned(part.attachment));
            // A part counts as covered even when its number was refused, so group 0 below does not
            // dress it instead.
            covered.insert(part);
        }
    // Group 0 fills the parts no other group covers, using the fixed choice 1: base 12 gives 121.
    for (const EquipmentPart& part : res->getSkinSlots(0))
        if (covered.find(part) == covered.end() && skin(1, &id))
            changeEquipment(part.slot, id, unsigned(part.attachment));
}

// ---- numbers and words -------------------------------------------------------------------------

void UnitNode::updateWithUnit(Unit* unit)
{
    MYLIB_CHECK_RETURN_VOID(unit);
    // From here on findUnit() finds this unit, which the animation methods depend on. The figures
    // below are read once per call, so the caller repeats the call after the unit changes.
    setIndexKey(unit->getIndexKey());
    setDirection(unit->getDirection());
    setCurHP(unit->getCurHP());
    setMaxHP(unit->getFinMaxHP());
    setCurMP(unit->getCurMP());
    setMaxMP(unit->getFinMaxMP());
    setFireAttack(unit->getFinFireAttack());
    setColdAttack(unit->getFinColdAttack());
    setLightAttack(unit->getFinLightAttack());
    setPoisonAttack(unit->getFinPoisonAttack());
    setDefense(unit->getFinDefense());
    setFireResist(unit->getFinFireResist());
    setColdResist(unit->getFinColdResist());
    setLightResist(unit->getFinLightResist());
    setPoisonResist(unit->getFinPoisonResist());
    setHit(unit->getFinHit());
    setDodge(unit->getFinDodge());
    setCritical(unit->getFinCritical());
    setCriticalDamage(unit->getFinCriticalDamage());
}

void UnitNode::showPopupDialog(const std::string& text, float seconds)
{
    // An existing dialog is used again with its direction and place unchanged; only the first call
    // creates one, at (0, 100).
    if (_popup_dialog)
        _popup_dialog->show(text, seconds);
    else
        addPopupDialog(0, engine::Vec2(0, 100), text, seconds);
}

void UnitNode::addPopupDialog(int direction, const engine::Vec2& at, const std::string& text, float seconds)
{
    _popup_dialog = PopupDialog::createWithContent(direction, text, seconds);
    if (!_popup_dialog)
        return;
    // The retained pointer stays valid even if the dialog leaves the scene tree, so show() and
    // close() can still be called on it.
    _popup_dialog->retain();
    _popup_dialog->setPosition(at);
    addChild(_popup_dialog, 80);
}

void UnitNode::hidePopupDialog()
{
    // The pointer is kept after closing, so the next showPopupDialog() reuses the same dialog.
    if (_popup_dialog)
        _popup_dialog->close();
}
