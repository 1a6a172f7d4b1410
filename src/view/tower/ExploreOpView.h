// The overlay of the hero's explore skill: the player picks a tile within three of the hero, an
// object to take from a distance (operation 1) or a free tile to teleport to (operation 2). A tile
// marker follows the finger, yellow on a valid target and red otherwise; the release posts the tile
// and the explore behaviour judges it and closes the overlay.
#pragma once

#include <functional>

#include "mylib/component/RichButton.h"
#include "mylib/component/ShowNode.h"
#include "mylib/component/ViewNode.h"
#include "src/model/world/GameMap.h"

class ExploreOpView : public ViewNode
{
public:
    static ExploreOpView* create();
    static ExploreOpView* createFromCCB(const std::string& file, engine::Ref* owner);

    virtual void msg_C_CLOSE_EXPLORE_OP(unsigned msg, engine::Ref* payload);
    virtual void msg_C_COMMON_BACK(unsigned msg, engine::Ref* payload);
    virtual int getCurOperation() const { return _cur_operation; }
    virtual void setCurOperation(int op) { _cur_operation = op; }

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override;
    void close() override;

    void openWithOp(int op);
    // 1 a valid target, -1 an invalid one, 0 out of reach or no operation; places the marker.
    int updateTouchNode(const engine::Vec2& screenPoint);
    // Each of the 48 tiles within three columns and rows of the hero, the hero's own excepted.
    static void forTilesNearPlayer(const std::function<void(TileCoord, const MapTile&)>& fn);
    // Whether operation 1 may take an object of this type.
    static bool isTargetType(int type);

    ShowNode* getMarker() const { return _marker; }

private:
    TileCoord tileOf(const engine::Vec2& screenPoint) const;

    RichButton* _close_button = nullptr;
    ShowNode* _marker = nullptr;
    int _cur_operation = 0;
};

class ExploreOpViewLoader : public NodeLoaderOf<ExploreOpView>
{
public:
    static ExploreOpViewLoader* create() { return createLoader<ExploreOpViewLoader>(); }
};
