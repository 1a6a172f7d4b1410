// The shared icon cell of an item or a reward: a check button with the icon, a count (items from 2),
// a "new" mark and an optional selection frame. It remembers the asset it shows.
#pragma once

#include "mylib/component/RichButton.h"
#include "src/model/player/GameAsset.h"

class Item;

class PropItem : public CheckButton
{
public:
    static PropItem* create();
    static PropItem* createFromCCB(const std::string& file, engine::Ref* owner);
    // The item cell "ccb/object/button-6-1" filled from the item.
    static PropItem* createWithItem(Item* item);

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    void updateWithItem(Item* item);
    void updateWithAsset(const GameAsset& asset);
    const GameAsset& getAsset() const { return _asset; }
    // An item cell shows no number below 2.
    void setCount(int n);
    void setCountText(const std::string& text);
    void setNewVisible(bool visible) { setNewsVisible(visible); }
    void setCanBeCheck(bool on);
    bool getCanBeCheck() const { return _can_be_check; }
    engine::Label* getCountLabel() const { return _count_label; }

private:
    GameAsset _asset;
    bool _can_be_check = false;
    engine::Label* _count_label = nullptr;
    engine::Node* _frame_node = nullptr;
};

class PropItemLoader : public NodeLoaderOf<PropItem>
{
public:
    static PropItemLoader* create() { return createLoader<PropItemLoader>(); }
};
