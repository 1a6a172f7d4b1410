// The map window of a tower floor: a pannable picture of the floor at a fifth of its size with a
// square for every floor cell, the exit, the map objects, the monsters and the hero, whose icons
// follow the model's messages while the window exists. A double tap sends the hero to the nearest
// free floor tile of the tapped place.
#pragma once

#include "engine/label.h"
#include "mylib/component/DragScrollLayer.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"
#include "src/model/world/GameMap.h"

class Entity;

class MiniMapView : public ViewNode
{
public:
    static constexpr float SCALE = 0.2f;
    static constexpr float TILE_SQUARE = MAP_TILE_LENGTH * SCALE;

    static MiniMapView* create();
    static MiniMapView* createFromCCB(const std::string& file, engine::Ref* owner);

    void onEnter() override;
    void onExit() override;
    void layout() override;
    void open() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;

    virtual void msg_C_UNIT_DEAD(unsigned msg, engine::Ref* payload);
    virtual void msg_C_UNIT_MOVE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_OPEN_MAP_BOX(unsigned msg, engine::Ref* payload);
    virtual void msg_C_SWITCH_MAP_OBJECT(unsigned msg, engine::Ref* payload);
    virtual void msg_C_COMMON_BACK(unsigned msg, engine::Ref* payload);

    // (Re)draws the picture of the current floor.
    void rebuild();
    engine::Vec2 calMiniPosWithMapPos(const engine::Vec2& p) const;
    engine::Vec2 calMapPosWithMiniPos(const engine::Vec2& m) const;
    engine::Vec2 calMapPosWithWorldPos(const engine::Vec2& w) const;
    engine::Vec2 calMiniCenterWithWorldPos(const engine::Vec2& w) const;
    // Sends the hero toward the tile under a world point; false when no free floor tile is near it.
    bool sendHeroTo(const engine::Vec2& worldPoint);

    DragScrollLayer* getDragLayer() const { return _drag_layer; }
    const engine::Vec2& getMargin() const { return _margin; }

private:
    engine::Vec2 fieldOrigin() const;
    void addEntityIcon(Entity* entity);
    void greyObjectIcon(unsigned ik, bool broken, bool onlyBroken);

    RichButton* _close_button = nullptr;
    engine::Node* _map_root = nullptr;
    engine::Label* _floor_label = nullptr;
    DragScrollLayer* _drag_layer = nullptr;
    engine::Vec2 _margin;
};

class MiniMapViewLoader : public NodeLoaderOf<MiniMapView>
{
};
