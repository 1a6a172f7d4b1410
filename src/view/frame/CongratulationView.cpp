/*
 * Builds one pop-up on first use, hangs it on the root view and refills it for each item or asset
 * shown. Loading binds the layout's nodes to the label and icon fields, and the show methods then
 * fill those fields, make the view visible and run its timeline. Titles are set separately from
 * the item data. The file-level pointer is the shared state that creation, dismissal and
 * destruction work on.
 */
#include "src/view/frame/CongratulationView.h"

#include "src/control/ResMgr.h"
#include "src/model/player/Item.h"
#include "src/model/world/Entity.h"
#include "src/view/frame/GameView.h"
#include "src/view/items/PropItem.h"

namespace
{
CongratulationView* s_congratulation = nullptr;
}

CongratulationView* CongratulationView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<CongratulationView>(file, owner, "CongratulationView");
}

CongratulationView* CongratulationView::singleton()
{
    if (s_congratulation)
        return s_congratulation;
    CongratulationView* view = createFromCCB("ccb/ui/tips-1-1", nullptr);
    // A failed load leaves the shared pointer null, so callers must expect null and the next call
    // tries again.
    if (!view)
        return nullptr;
    // This reference is separate from the parent's and is paired with the release in
    // destroySingleton().
    view->retain();
    s_congratulation = view;
    GameView* root = GameView::singleton();
    const engine::Size& size = root->getContentSize();
    // Centred across, at three quarters of the height: a 640 by 960 root gives (320, 720).
    view->setPosition(size.width * 0.5f, size.height * 0.75f);
    root->addSubView(view, GAME_LAYER_OVERLAY, GAME_VIEW_OWN_Z);
    return view;
}

void CongratulationView::destroySingleton()
{
    if (!s_congratulation)
        return;
    CongratulationView* view = s_congratulation;
    // Cleared before the removal, so code run by it cannot reach the outgoing view through the
    // pointer.
    s_congratulation = nullptr;
    view->removeFromParent();
    view->release();
}

bool CongratulationView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        struct Binding {
            const char* name;
            engine::Label** field;
        };
        const Binding bindings[] = { { "item_title", &_item_title }, { "item_name", &_item_name },
            { "item_score", &_item_score }, { "quest_title", &_quest_title } };
        for (const Binding& b : bindings) {
            if (name == b.name) {
                *b.field = dynamic_cast<engine::Label*>(node);
                ENGINE_ASSERT(*b.field, b.name);
                return true;
            }
        }
        if (name == "item_icon") {
            _item_icon = dynamic_cast<PropItem*>(node);
            ENGINE_ASSERT(_item_icon, "item_icon");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

void CongratulationView::layout()
{
    ViewNode::layout();
    if (_item_icon)
        _item_icon->setEnabled(false);
}

void CongratulationView::showWithItem(Item* item)
{
    if (!item)
        return;
    updateWithItem(item);
    setVisible(true);
    runAnimationCover("getitem");
}

void CongratulationView::updateWithItem(Item* item)
{
    if (!item)
        return;
    if (_item_name) {
        _item_name->setString(item->getDisplayName());
        _item_name->setColor(ResMgr::getColorWithQuality(item->getQuality()));
    }
    if (_item_score)
        _item_score->setString(std::to_string(item->getScore()));
    if (_item_icon) {
        _item_icon->updateWithItem(item);
        _item_icon->setNewVisible(false);
        _item_icon->setCount(1);
    }
}

void CongratulationView::showWithAsset(const GameAsset& asset)
{
    if (asset.type == ASSET_NONE)
        return;
    // An asset carries no score, so the one left by an earlier item is blanked.
    if (_item_score)
        _item_score->setString("");
    if (_item_icon)
        _item_icon->updateWithAsset(asset);
    // For these types the amount takes the place of the name: 250 gold reads "250", in white to
    // undo an earlier item's quality colour.
    if (asset.type == ASSET_GOLD || asset.type == ASSET_DIAMOND || asset.type == ASSET_EXP) {
        if (_item_name) {
            _item_name->setString(std::to_string(asset.count));
            _item_name->setColor(engine::Color3B::WHITE);
        }
        // The amount already stands in the name label.
        if (_item_icon)
            _item_icon->setCountText("");
    } else if (asset.type == ASSET_ITEM) {
        ItemTemplate* tmpl = EntityMgr::singleton()->getTemplate<ItemTemplate>(asset.id);
        if (tmpl && _item_name) {
            _item_name->setString(tmpl->getBasicName());
            _item_name->setColor(ResMgr::getColorWithQuality(tmpl->getQuality()));
        }
    }
    setVisible(true);
    runAnimationCover("getitem");
}

void CongratulationView::dismiss()
{
    // Tests the pointer instead of calling singleton(), which would load the view just to hide it.
    if (s_congratulation)
        s_congratulation->setVisible(false);
}

void CongratulationView::setTitle(const std::string& text)
{
    // The show methods leave both titles alone, so a text set here stays until the next call.
    if (_item_title)
        _item_title->setString(text);
    if (_quest_title)
        _quest_title->setString(text);
}
