/*
 * Loading fills the trap in: the property hook stores sounds, size, element and tile sets, and
 * layout() lists the timelines. onEnter() then starts the timer, update() advances it, onTimer()
 * plays the next timeline, and that timeline's callbacks reach switchSet(), which picks the
 * current tile set. update() compares that set with the player's tile and asks the controller to
 * apply the damage. Delay and period are read in onEnter(), so they must be set before the node
 * enters.
 */
#include "src/view/tower/TrapNode.h"

#include <cstdio>
#include <cstdlib>

#include "engine/director.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"

namespace
{

// The on-screen size of a trap: each side kept within this range.
constexpr float kTrapSizeMax = 4096.0f;

float clampedSide(float value)
{
    // A NaN fails both comparisons and ends as 0, as do zero and negative sides; 5000 becomes 4096
    // and -3 becomes 0.
    return value > 0.0f && value <= kTrapSizeMax ? value : (value > kTrapSizeMax ? kTrapSizeMax : 0.0f);
}

void playTrapSound(const std::string& path)
{
    AudioMgr::singleton()->playSound(path, false, 0, 0, 0, 1.0f, 0.0f, 1.0f);
}

} // namespace

std::vector<TileCoord> readTrapTiles(const std::string& text)
{
    std::vector<TileCoord> tiles;
    for (const std::string& item : SplitString(text.c_str(), ';')) {
        if (tiles.size() >= TRAP_TILE_SET_LIMIT) {
            OutputString(
                OUTPUT_WARNING, 8, "trap tiles: more than %zu offsets, the rest left out", TRAP_TILE_SET_LIMIT);
            break;
        }
        TileCoord tile;
        std::sscanf(item.c_str(), "%d,%d", &tile.col, &tile.row);
        tiles.push_back(tile);
    }
    return tiles;
}

TrapNode* TrapNode::create()
{
    return engine::createWithInit<TrapNode>();
}

TrapNode* TrapNode::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<TrapNode>(file, owner, "TrapNode");
}

TrapNode::TrapNode()
    : _timer(new MyTimer(true))
{
}

TrapNode::~TrapNode()
{
    engine::safeRelease(_timer);
}

void TrapNode::layout()
{
    _timeline_names.clear();
    // Names go in as pairs, show before hide, and the first number lacking either one ends the
    // list: with show-1, hide-1, show-2 and no hide-2, only the first two are kept.
    for (int i = 1; i <= 10; ++i) {
        const std::string show = StringWithFormat("show-%d", i);
        const std::string hide = StringWithFormat("hide-%d", i);
        if (!hasAnimation(show) || !hasAnimation(hide))
            break;
        _timeline_names.push_back(show);
        _timeline_names.push_back(hide);
    }
}

bool TrapNode::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    return ViewNode::onAssignMember(target, name, node);
}

engine::MenuHandler TrapNode::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveMenuSelector(target, name);
}

engine::ControlHandler TrapNode::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveControlSelector(target, name);
}

engine::TimelineCallback TrapNode::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    if (target == this) {
        // -1 stands for no set, which makes currentSetCovers() false. The sound is read when the
        // callback runs, so it may be assigned after the callback is resolved.
        if (name == "onDisable")
            return [this](const std::string&) { switchSet(-1, _disable_sound); };
        static const std::string prefix = "onEnable";
        // One digit must follow the prefix: "onEnable3" gives n = 3 and set index 2, while
        // "onEnable6" goes on to the base class.
        if (name.size() == prefix.size() + 1 && name.compare(0, prefix.size(), prefix) == 0) {
            const int n = name.back() - '0';
            if (n >= 1 && n <= TRAP_TILE_SET_COUNT)
                return [this, n](const std::string&) { switchSet(n - 1, _enable_sound); };
        }
    }
    return ViewNode::onResolveTimelineCallback(target, name);
}

bool TrapNode::onAssignCustomProperty(engine::Ref* target, const std::string& name, const engine::Value& value)
{
    if (target == this) {
        // A property of the wrong kind counts as absent.
        const bool text = value.getType() == engine::Value::Type::STRING;
        const bool number = value.getType() == engine::Value::Type::INTEGER;
        if (name == "enable_sound" && text)
            _enable_sound = StringWithFormat("media/sound/%s", value.asString().c_str());
        else if (name == "disable_sound" && text)
            _disable_sound = StringWithFormat("media/sound/%s", value.asString().c_str());
        else if (name == "trap_size" && text) {
            float w = 0.0f;
            float h = 0.0f;
            std::sscanf(value.asString().c_str(), "%f,%f", &w, &h);
            _trap_size = engine::Size(clampedSide(w), clampedSide(h));
        } else if (name == "element" && number) {
            // An element out of 0..4 is kept: the controller refuses it, so the trap never hurts.
            _element = DamageType(value.asInt());
        } else if (name.size() == 6 && name.compare(0, 5, "tiles") == 0 && text) {
            // "tiles3" gives '3' - '1' = 2, the same index that "onEnable3" selects.
            const int n = name[5] - '1';
            if (n >= 0 && n < TRAP_TILE_SET_COUNT) {
                for (const TileCoord& tile : readTrapTiles(value.asString())) {
                    if (_tile_sets[n].size() >= TRAP_TILE_SET_LIMIT)
                        break;
                    _tile_sets[n].push_back(tile);
                }
            }
        }
    }
    return ViewNode::onAssignCustomProperty(target, name, value);
}

void TrapNode::setTilePosition(TileCoord tile)
{
    _tile_position = tile;
    const engine::Vec2 position = GameMap::calPositionWithTile(tile);
    setPosition(position);
    // Traps lower on the screen get a higher order and are drawn in front: y = 250.7 gives 9750, y
    // = 100 gives 9900.
    setLocalZOrder(10000 - int(position.y));
}

void TrapNode::onEnter()
{
    ViewNode::onEnter();
    // A trap stopped while out of view, or before its cell was first shown, stays stopped.
    if (!_active) {
        runAnimation("stop");
        return;
    }
    scheduleUpdate();
    _timeline_index = 0;
    runAnimationCoverByIndex(0);
    _timer->initWithDelay(_delay_time, _period, 0, [this] { onTimer(); });
}

void TrapNode::onExit()
{
    unscheduleUpdate();
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

void TrapNode::onTimer()
{
    // An empty list would make the modulo below divide by zero.
    if (_timeline_names.empty() || !_active)
        return;
    _timeline_index = (_timeline_index + 1) % int(_timeline_names.size());
    runAnimationByIndex(_timeline_index);
}

void TrapNode::switchSet(int set, const std::string& sound)
{
    _current_set = set;
    // Each switch re-arms the trap, so a new activation can hurt a player who has not moved.
    _hit = false;
    if (!sound.empty() && isOnScreen())
        playTrapSound(sound);
}

bool TrapNode::isOnScreen() const
{
    // The node's origin counts as the trap's centre. With a width of 256, a centre at x = -128
    // still touches the left edge and -129 does not.
    const engine::Vec2 centre = convertToWorldSpace(engine::Vec2(0, 0));
    const engine::Size view = engine::Director::getInstance()->getVisibleSize();
    const float hw = _trap_size.width / 2;
    const float hh = _trap_size.height / 2;
    return centre.x + hw >= 0 && centre.x - hw <= view.width && centre.y + hh >= 0 && centre.y - hh <= view.height;
}

void TrapNode::stopTrap()
{
    _active = false;
    unscheduleUpdate();
    runAnimation("stop");
}

void TrapNode::onPlayerEnter()
{
    // A repeated enter is ignored, since it would wipe _triggered in the middle of a visit.
    if (!_active || _inside)
        return;
    _inside = true;
    _triggered = false;
    OutputString(OUTPUT_INFO, 4, "enter trap: %s", getCCBFileName().c_str());
}

void TrapNode::onPlayerLeave()
{
    if (!_inside)
        return;
    // The report needs _triggered before it is cleared. _active is not asked here, so a trap
    // stopped during the visit still reports the leave.
    GameController::singleton()->feedbackLeaveTrap(_triggered);
    _inside = false;
    _triggered = false;
    OutputString(OUTPUT_INFO, 4, "leave trap: %s", getCCBFileName().c_str());
}

bool TrapNode::currentSetCovers(TileCoord tile) const
{
    if (_current_set < 0 || _current_set >= TRAP_TILE_SET_COUNT)
        return false;
    if (std::abs(tile.col - _tile_position.col) > TRAP_REACH || std::abs(tile.row - _tile_position.row) > TRAP_REACH)
        return false;
    for (const TileCoord& o : _tile_sets[_current_set])
        if (_tile_position.col + o.col == tile.col && _tile_position.row + o.row == tile.row)
            return true;
    return false;
}

bool TrapNode::inTrapActiveArea(TileCoord tile) const
{
    return currentSetCovers(tile);
}

void TrapNode::update(float dt)
{
    ViewNode::update(dt);
    if (!_active)
        return;
    // The timer callback and the controller run other code during this call; the extra reference
    // keeps the node alive until release() at the end.
    retain();
    _timer->update(dt);
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    // _active is asked again in case the trap was stopped during the timer step.
    if (_active && _inside && player && _current_set >= 0 && !_tile_sets[_current_set].empty()) {
        if (currentSetCovers(player->getTilePosition())) {
            // _hit is set only when the controller accepts the damage, so a refused hit is tried
            // again on the next update.
            if (!_hit && GameController::singleton()->feedbackTriggerTrap(_element)) {
                playTrapSound("media/sound/hit-1-8");
                _hit = true;
                _triggered = true;
            }
        } else {
            // Stepping off the tiles re-arms the trap, so coming back during the same activation
            // can hurt again.
            _hit = false;
        }
    }
    release();
}
