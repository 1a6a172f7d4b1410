// A floor trap: a node read from its template's layout that cycles through the layout's "show-N" /
// "hide-N" timelines on its own timer, switches the set of dangerous tiles on and off from the
// timelines' callbacks ("onEnable1".."onEnable5", "onDisable") and hurts the hero once per
// activation while the hero stands on a tile of the active set. The layout carries the trap's
// sounds, element, on-screen size and tile sets as custom properties; the floor builder gives the
// node its index key, delay, period and tile; the tower scene reports the hero entering and leaving
// the trap's area.
#pragma once

#include <string>
#include <vector>

#include "mylib/common/mytimer.h"
#include "mylib/component/ViewNode.h"
#include "src/model/world/GameDefine.h"
#include "src/model/world/GameMap.h"

constexpr int TRAP_TILE_SET_COUNT = 5;
// Offsets kept per tile set of a layout; further items are refused with a log.
constexpr std::size_t TRAP_TILE_SET_LIMIT = 64;
// How far from its own tile a trap can reach, in columns and in rows.
constexpr int TRAP_REACH = 7;

// The items of a "tilesN" property ("0,0;1,0"), at most TRAP_TILE_SET_LIMIT; a number that does not
// read stays 0.
std::vector<TileCoord> readTrapTiles(const std::string& text);

class TrapNode : public ViewNode
{
public:
    static TrapNode* create();
    static TrapNode* createFromCCB(const std::string& file, engine::Ref* owner);

    TrapNode();
    ~TrapNode() override;

    virtual unsigned getIndexKey() const { return _index_key; }
    virtual void setIndexKey(unsigned ik) { _index_key = ik; }
    virtual float getDelayTime() const { return _delay_time; }
    virtual void setDelayTime(float seconds) { _delay_time = seconds; }
    virtual float getPeriod() const { return _period; }
    virtual void setPeriod(float seconds) { _period = seconds; }
    virtual bool getActive() const { return _active; }
    virtual void setActive(bool active) { _active = active; }
    virtual DamageType getElement() const { return _element; }
    virtual void setElement(DamageType element) { _element = element; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void layout() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignCustomProperty(engine::Ref* target, const std::string& name, const engine::Value& value) override;

    void setTilePosition(TileCoord tile);
    TileCoord getTilePosition() const { return _tile_position; }
    void stopTrap();
    void onPlayerEnter();
    void onPlayerLeave();
    bool inTrapActiveArea(TileCoord tile) const;

    int getCurrentSet() const { return _current_set; }
    const std::vector<TileCoord>& getTileSet(int index) const { return _tile_sets[index]; }
    const std::vector<std::string>& getTimelineNames() const { return _timeline_names; }
    int getTimelineIndex() const { return _timeline_index; }
    bool isInside() const { return _inside; }
    bool isTriggered() const { return _triggered; }
    const std::string& getEnableSound() const { return _enable_sound; }
    const std::string& getDisableSound() const { return _disable_sound; }
    const engine::Size& getTrapSize() const { return _trap_size; }

private:
    void switchSet(int set, const std::string& sound);
    void onTimer();
    bool isOnScreen() const;
    // The offset of the current set that lands on the tile, when the tile is within reach.
    bool currentSetCovers(TileCoord tile) const;

    unsigned _index_key = 0;
    float _delay_time = 0.0f;
    float _period = 1.5f;
    bool _active = true;
    DamageType _element = DAMAGE_PHYSICAL;
    std::vector<TileCoord> _tile_sets[TRAP_TILE_SET_COUNT];
    int _current_set = -1;
    bool _hit = false;
    bool _inside = false;
    bool _triggered = false;
    MyTimer* _timer = nullptr;
    int _timeline_index = -1;
    std::vector<std::string> _timeline_names;
    TileCoord _tile_position;
    std::string _enable_sound;
    std::string _disable_sound;
    engine::Size _trap_size { 256.0f, 256.0f };
};

class TrapNodeLoader : public NodeLoaderOf<TrapNode>
{
};
