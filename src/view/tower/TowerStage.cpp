// The tower scene's answers to the scripts and behaviours that steer it beyond single units: the
// story camera, speech bubbles, and the quick-time events.
#include <cmath>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/scheduler.h"
#include "engine/value.h"
#include "mylib/common/output.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/tower/TowerUnits.h"
#include "src/view/tower/TowerView.h"
#include "src/view/tower/UnitNode.h"

namespace
{

// Camera moves and bubbles come from scripts: a time or a place beyond these is clamped.
constexpr float kMaxMoveSeconds = 60.0f;
// Used with both signs, so each camera coordinate may lie between -20000 and 20000.
constexpr float kMaxCameraOffset = 20000.0f;
// The upper end for the easing exponent; the caller sets the lower end to 0.01, which keeps the
// rate above zero.
constexpr float kMaxEaseRate = 10.0f;
constexpr float kMaxBubbleSeconds = 60.0f;

// A missing key gives the fallback without a word, a value that is not finite gives it with a
// warning, and a value out of range gives the nearer bound. For "rate" with 0.01 to 10, a script's
// 25 becomes 10 and no entry at all becomes 2.
float clampRead(const engine::Dictionary* d, const char* key, float fallback, float lo, float hi)
{
    if (!d->hasKey(key))
        return fallback;
    const float v = d->floatForKey(key);
    // Must come before the range test: NaN compares false with both bounds and would pass through
    // as a valid number.
    if (!std::isfinite(v)) {
        OutputString(OUTPUT_WARNING, 8, "'%s' is no number, %g taken", key, double(fallback));
        return fallback;
    }
    if (v < lo || v > hi) {
        const float c = v < lo ? lo : hi;
        OutputString(OUTPUT_WARNING, 8, "'%s' %g out of [%g, %g], %g taken", key, double(v), double(lo), double(hi),
            double(c));
        return c;
    }
    return v;
}

// Acts on the director's scheduler and so on everything it drives, not just on this scene. Whoever
// slows it down has to set it back to 1.
void setTimeScale(float scale)
{
    engine::Director::getInstance()->getScheduler()->setTimeScale(scale);
}

} // namespace

// Puts the camera root at (bx, by) at once and then moves it to (ex, ey) within t seconds. Absent
// coordinates read as 0, so a script that gives only the end starts from the origin.
void TowerView::msg_C_MOVE_CAMERA(unsigned, engine::Ref* payload)
{
    auto* d = dynamic_cast<engine::Dictionary*>(payload);
    if (!d) {
        CheckFailed("dict", __FILE__, __func__, __LINE__);
        return;
    }
    if (!_camera_root)
        return;
    const float bx = clampRead(d, "bx", 0, -kMaxCameraOffset, kMaxCameraOffset);
    const float by = clampRead(d, "by", 0, -kMaxCameraOffset, kMaxCameraOffset);
    const float ex = clampRead(d, "ex", 0, -kMaxCameraOffset, kMaxCameraOffset);
    const float ey = clampRead(d, "ey", 0, -kMaxCameraOffset, kMaxCameraOffset);
    const float t = clampRead(d, "t", 0, 0, kMaxMoveSeconds);
    const float rate = clampRead(d, "rate", 2.0f, 0.01f, kMaxEaseRate);
    const std::string& fade = d->valueForKey("fade");
    // An earlier move has to stop before the new start is set, or it would go on writing its own
    // positions over this one.
    _camera_root->stopAllActions();
    _camera_root->setPosition(bx, by);
    engine::ActionInterval* move = engine::MoveTo::create(t, engine::Vec2(ex, ey));
    // A "fade" that is none of the three names below leaves the plain move, which runs at an even
    // speed, and "rate" then has no effect.
    engine::ActionInterval* eased = move;
    if (fade == "easeinout")
        eased = engine::EaseInOut::create(move, rate);
    else if (fade == "easeout")
        eased = engine::EaseOut::create(move, rate);
    else if (fade == "easein")
        eased = engine::EaseIn::create(move, rate);
    _camera_root->runAction(eased);
}

void TowerView::msg_C_POPUP_DIALOG(unsigned, engine::Ref* payload)
{
    auto* d = dynamic_cast<engine::Dictionary*>(payload);
    if (!d) {
        CheckFailed("dict", __FILE__, __func__, __LINE__);
        return;
    }
    const std::string& cont = d->valueForKey("cont");
    const float seconds = clampRead(d, "time", 0, 0, kMaxBubbleSeconds);
    const unsigned ik = d->uintForKey("ik");
    const std::string& name = d->valueForKey("name");
    // The key is tried first and the name is just a substitute. Key 0 finds no unit, so a script
    // can address the hero or the pet by the name alone.
    UnitNode* speaker = dynamic_cast<UnitNode*>(findUnitWithIK(ik));
    if (!speaker) {
        if (name == "player")
            speaker = dynamic_cast<UnitNode*>(_hero_node);
        else if (name == "pet")
            speaker = dynamic_cast<UnitNode*>(_pet_node);
    }
    if (!speaker) {
        // The speaker may have left the floor since the line was queued.
        OutputString(OUTPUT_WARNING, 8, "bubble of '%s' (key %u): no such unit in the scene", name.c_str(), ik);
        return;
    }
    if (cont.empty())
        return;
    speaker->showPopupDialog(cont, seconds);
}

void TowerView::msg_C_OPEN_EXPLORE_OP(unsigned, engine::Ref* payload)
{
    auto* d = dynamic_cast<engine::Dictionary*>(payload);
    if (!d) {
        CheckFailed("dict", __FILE__, __func__, __LINE__);
        return;
    }
    // Made at the first request and reused afterwards. It hangs on map root 2, which moves with
    // the camera, so it can be placed in map coordinates.
    if (!_explore_op_view && _map_roots[2]) {
        _explore_op_view = ExploreOpView::createFromCCB("ccb/ui/tower-1-1", nullptr);
        if (_explore_op_view)
            _map_roots[2]->addChild(_explore_op_view);
    }
    MyPlayer* p = GameController::singleton()->getMyPlayer();
    if (!_explore_op_view || !p)
        return;
    _explore_op_view->setPosition(GameMap::calCenterWithTile(p->getTilePosition()));
    _explore_op_view->openWithOp(d->intForKey("op"));
}

// buildBossMap calls this for each boss floor it builds; a panel that exists is kept. It stays
// hidden until the event starts.
void TowerView::createQTEView()
{
    if (_qte_view || !_qte_root)
        return;
    _qte_view = QTEView::createFromCCB("ccb/ui/qte-1", nullptr);
    if (!_qte_view)
        return;
    _qte_view->setVisible(false);
    _qte_root->addChild(_qte_view);
}

void TowerView::msg_C_QTE_START(unsigned, engine::Ref*)
{
    if (isQTEOpen())
        return;
    // createQTEView makes the panel only when _qte_root exists, so a panel found here also vouches
    // for the root used below.
    if (!_qte_view) {
        CheckFailed("_qte_view", __FILE__, __func__, __LINE__);
        return;
    }
    // The event opens only while the player is attacking. In any other state the request is
    // dropped, not kept for later.
    MyPlayer* p = GameController::singleton()->getMyPlayer();
    if (!p || p->getState() != UnitState::ATTACK)
        return;
    _qte_root->setTag(1);
    _qte_view->open();
    if (hasAnimation("qtein"))
        runAnimationCover("qtein");
    // At a tenth of the speed, one second of scheduled time lasts ten real seconds. endQTE takes
    // this back.
    setTimeScale(0.1f);
}

// A missing panel is reported, but the handler goes on, because the speed must be restored in that
// case too.
void TowerView::msg_C_QTE_END(unsigned, engine::Ref*)
{
    if (!_qte_view)
        CheckFailed("_qte_view", __FILE__, __func__, __LINE__);
    endQTE();
    if (hasAnimation("qteout"))
        runAnimationCover("qteout");
}

// Does not ask whether an event is open; a second call just sets the same state again.
void TowerView::endQTE()
{
    // However an event ends (its result, the scene's rebuild or exit, a missing panel), the game
    // runs at its own speed again.
    if (_qte_root)
        _qte_root->setTag(0);
    if (_qte_view)
        _qte_view->close();
    setTimeScale(1.0f);
}
