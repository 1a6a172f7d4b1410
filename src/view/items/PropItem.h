// The icon cell of one inventory item, one reward or cost asset, or one shop offer, used by every
// item screen: the icon, the quality tint, the count, the name, the strengthening level, the gem
// holes and gems and the marks (new, locked, costume, better than worn, battle-pass states). It is
// a check button, so screens give it touch and click handlers and use its checked state for
// selection. It remembers the index key of the item it shows (0 for an asset or nothing) and the
// asset it stands for; it holds no item. Its members belong to its layout's tree.
#pragma once

#include <string>

#include "engine/label.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/RichLabel.h"
#include "src/model/player/GameAsset.h"

class Item;
class Goods;

class PropItem : public CheckButton
{
public:
    static PropItem* create();
    // A cell from "ccb/object/button-6-1" showing the item (the empty cell for null).
    static PropItem* createWithItem(Item* item);
    static PropItem* createWithAsset(const GameAsset& asset);
    static PropItem* createFromCCB(const std::string& file, engine::Ref* owner);

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;

    virtual unsigned getItemIK() const { return _item_ik; }
    virtual void setItemIK(unsigned ik) { _item_ik = ik; }
    virtual const GameAsset& getAsset() const { return _asset; }
    virtual void setAsset(const GameAsset& asset) { _asset = asset; }

    void updateWithItem(Item* item);
    void updateWithAsset(const GameAsset& asset);
    void updateWithGoods(Goods* goods);
    void setQuality(int quality);
    void setLevel(int level);
    void setCount(int count);
    void setCountText(const std::string& text);
    void setCountColor(const engine::Color4B& color);
    void setDescription(bool visible, const std::string& text);
    void setNewVisible(bool visible);
    void setLockVisible(bool visible);
    void setCanBeCheck(bool visible);
    void setBPLockVisible(bool visible);
    void setBPAdVisible(bool visible);
    void setBPGotVisible(bool visible);
    void setUpScoreVisible(bool visible);
    void addHintNode(engine::Node* node);

    engine::Node* getHintRoot() const { return _hint_root; }
    engine::Label* getNameLabel() const { return _name_label; }
    engine::Label* getNumLabel() const { return _num_label; }
    engine::Label* getLevelLabel() const { return _level_label; }
    engine::Node* getUpScoreNode() const { return _up_score_node; }

private:
    static void showNode(engine::Node* node, bool visible);

    unsigned _item_ik = 0;
    GameAsset _asset;
    engine::Node* _hint_root = nullptr;
    engine::Node* _select_root = nullptr;
    engine::Node* _quality_root[2] = { nullptr, nullptr };
    engine::Node* _new_root = nullptr;
    engine::Node* _lock_root = nullptr;
    engine::Node* _fashion_root = nullptr;
    engine::Label* _name_label = nullptr;
    engine::Label* _num_label = nullptr;
    engine::Label* _level_label = nullptr;
    engine::Node* _hole_root[3] = { nullptr, nullptr, nullptr };
    engine::Node* _gem_node[3] = { nullptr, nullptr, nullptr };
    engine::Node* _desc_root = nullptr;
    RichLabel* _desc_label = nullptr;
    engine::Node* _bp_lock_node = nullptr;
    engine::Node* _bp_ad_node = nullptr;
    engine::Node* _bp_got_node = nullptr;
    engine::Node* _up_score_node = nullptr;
};

class PropItemLoader : public NodeLoaderOf<PropItem>
{
public:
    static PropItemLoader* create() { return createLoader<PropItemLoader>(); }
};
