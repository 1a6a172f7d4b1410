// The window that closes a tower run: the hero standing with its level and name, the counted
// gold and experience (or, after an endless run, the endless score and floor), the kills of the
// three monster ranks and, one by one, the items the run brought in a scrollable grid; its close
// button, enabled once the grid is shown, leads back to the hub. For an endless run it also closes
// the run out when it opens (report, saved player restored, shop renewed, tower save deleted) and
// offers each gained item for keeping at 300 diamonds, each item paid for at most once.
// It holds a reference on every item it shows until it is destroyed.
#pragma once

#include <string>

#include "engine/containers.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "mylib/component/DragScrollLayer.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ViewNode.h"
#include "src/model/player/Item.h"

class HeroNode;
class PropItem;

class TowerDoneView : public ViewNode
{
public:
    static constexpr int kKeepPrice = 300;
    static constexpr int kCellSize = 100;
    static constexpr int kColumns = 6;

    static TowerDoneView* createFromCCB(const std::string& file, engine::Ref* owner);
    ~TowerDoneView() override;

    void layout() override;
    void onExit() override;
    void onCloseEnd(const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    void openWithEndless(bool endless);

    RichButton* getCloseButton() const { return _close_button; }
    DragScrollLayer* getItemScroller() const { return _item_scroller; }
    const engine::RefVector<Item>& getGainedItems() const { return _gained_items; }
    // The cell of the item at the grid index, null when there is none.
    PropItem* getCell(int index) const;

private:
    void startLine(float delay, engine::Node* node, engine::Label* label, int to, float duration,
        const std::string& finalText);
    void buildGrid(bool endless);
    void offerKeep(PropItem* cell);
    void closeOutEndlessRun();

    RichButton* _close_button = nullptr;
    engine::Sprite* _background = nullptr;
    RichLabel* _name_label = nullptr;
    engine::Node* _gold_node = nullptr;
    engine::Label* _gold_label = nullptr;
    engine::Sprite* _exp_node = nullptr;
    engine::Label* _exp_label = nullptr;
    engine::Node* _endless_node = nullptr;
    engine::Label* _endless_score = nullptr;
    engine::Node* _monster_nodes[3] = { nullptr, nullptr, nullptr };
    engine::Label* _monster_labels[3] = { nullptr, nullptr, nullptr };
    engine::Node* _floor_node = nullptr;
    engine::Label* _floor_label = nullptr;
    engine::Node* _item_root = nullptr;
    DragScrollLayer* _item_scroller = nullptr;
    engine::Node* _hero_root = nullptr;
    HeroNode* _hero_node = nullptr;
    engine::RefVector<Item> _gained_items;
};
