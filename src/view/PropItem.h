// The icon cell of an item or an asset: a check button that shows the icon, the quality tint and
// the count, and remembers the asset it shows. Reward rows and mail attachments use it as a plain
// picture (not touchable); the inventory screens give it handlers.
#pragma once

#include "engine/label.h"
#include "engine/sprite.h"
#include "mylib/component/RichButton.h"
#include "src/model/player/GameAsset.h"

class PropItem : public CheckButton
{
public:
    static PropItem* createFromCCB(const std::string& file, engine::Ref* owner);
    // A cell from "ccb/object/button-6-1" that shows the asset.
    static PropItem* createWithAsset(const GameAsset& asset);

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override;

    virtual const GameAsset& getAsset() const { return _asset; }
    virtual void setAsset(const GameAsset& asset) { _asset = asset; }

    // Icon, quality tint and count of a reward or cost asset; an item's count shows from 2.
    void updateWithAsset(const GameAsset& asset);
    // An item cell shows no number below 2; the others show any count.
    void setCount(int count);
    void setCountText(const std::string& text);

    engine::Label* getCountLabel() const { return _count_label; }
    engine::Sprite* getIcon() const { return _icon; }

private:
    GameAsset _asset;
    engine::Sprite* _icon = nullptr;
    engine::Sprite* _quality = nullptr;
    engine::Label* _count_label = nullptr;
};
