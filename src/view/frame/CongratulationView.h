// The shared item-obtained pop-up: one view in the top-overlays layer of the root view that shows
// the icon, name and score of the item or asset just obtained and plays its "getitem" timeline. It
// keeps no queue: every show replaces what is shown and restarts the timeline, which shows the panel
// for its length. It holds its own reference from singleton() to destroySingleton().
#pragma once

#include <string>

#include "engine/label.h"
#include "mylib/component/ViewNode.h"
#include "src/model/player/GameAsset.h"

class Item;
class PropItem;

class CongratulationView : public ViewNode
{
public:
    static CongratulationView* createFromCCB(const std::string& file, engine::Ref* owner);
    static CongratulationView* singleton();
    static void destroySingleton();
    // What the pop-up shows goes now (the screen it was shown over is left); the next show brings it back.
    static void dismiss();

    CongratulationView() = default;

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    // The icon takes no touches: the pop-up only shows.
    void layout() override;

    void showWithItem(Item* item);
    void updateWithItem(Item* item);
    void showWithAsset(const GameAsset& asset);
    void setTitle(const std::string& text);

    engine::Label* getItemName() const { return _item_name; }
    engine::Label* getItemScore() const { return _item_score; }
    PropItem* getItemIcon() const { return _item_icon; }

private:
    engine::Label* _item_title = nullptr;
    engine::Label* _item_name = nullptr;
    engine::Label* _item_score = nullptr;
    PropItem* _item_icon = nullptr;
    engine::Label* _quest_title = nullptr;
};
