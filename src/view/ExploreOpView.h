// The overlay of the hero's explore skill: the player drags a tile marker over the floor, yellow on
// a tile the operation can take (an object to pick up from afar, a free tile to teleport to) and red
// on one it cannot, and on release the tile goes to the explore behaviour, which judges it and closes
// the overlay. Only tiles within three columns and rows of the hero are offered.
#pragma once

#include <functional>

#include "mylib/component/RichButton.h"
#include "mylib/component/ShowNode.h"
#include "mylib/component/ViewNode.h"
#include "src/model/world/GameMap.h"

// The operations: 0 none, 1 pick up an object, 2 teleport.
constexpr int EXPLORE_OP_NONE = 0;
constexpr int EXPLORE_OP_PICKUP = 1;
constexpr int EXPLORE_OP_TELEPORT = 2;

class ExploreOpView : public ViewNode
{
public:
    static constexpr int RANGE = 3;

    static ExploreOpView* create();
    static ExploreOpView* createFromCCB(const std::string& file, engine::Ref* owner);
    // Whether a map object of the type can be picked up from afar.
    static bool isTargetType(int type);

    ~ExploreOpView() override;
    void onEnter() override;
    void onExit() override;
    void layout() override;
    void close() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    virtual void msg_C_CLOSE_EXPLORE_OP(unsigned msg, engine::Ref* payload);
    virtual void msg_C_COMMON_BACK(unsigned msg, engine::Ref* payload);
    virtual int getCurOperation() const { return _operation; }
    virtual void setCurOperation(int op) { _operation = op; }

    // The entry of the explore messages: starts the operation on this view and shows it.
    void openWithOp(int op);
    // 1 a valid target under the point, -1 an invalid one, 0 out of range or no operation.
    int updateTouchNode(const engine::Vec2& screenPoint);
    void forTilesNearPlayer(const std::function<void(TileCoord, const MapTile&)>& function) const;
    ShowNode* getMarker() const { return _marker; }

private:
    TileCoord tileAt(const engine::Vec2& screenPoint) const;

    RichButton* _close_button = nullptr;
    ShowNode* _marker = nullptr; // retained
    int _operation = EXPLORE_OP_NONE;
};

class ExploreOpViewLoader : public NodeLoaderOf<ExploreOpView>
{
};
