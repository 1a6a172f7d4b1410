/*
 * Stateless helpers that route the panels' common work to the game's singletons: texts, the
 * network box, pop-up placing, row animations and asset lists from JSON. A null panel, or a
 * payload or row of another type, is passed over rather than treated as an error. The lists given
 * to the row functions must not be null.
 */
#include "src/view/frame/PanelSupport.h"

#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/MyScrollView.h"
#include "src/control/ResMgr.h"
#include "src/model/world/RecordKeys.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/MessageView.h"

namespace panels
{

void showCode(int code)
{
    if (code == 0 || code == 1 || code == 8)
        return;
    FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(code), 3.0f);
}

// Net state 0 counts as down. The box's pointer is ignored, so the result is false even when no
// game scene stands to show it.
bool checkNetwork()
{
    if (PlatformMgr::singleton()->getNetState() != 0)
        return true;
    MessageView::showWithClose(NewLocalStringMgr::singleton()->getStringWithCode(7), text("prompt"), nullptr, "", true);
    return false;
}

void openOnPanelLayer(ViewNode* panel)
{
    if (!panel)
        return;
    GameView* root = GameView::singleton();
    panel->setAutoRemove(true);
    panel->setPosition(root->getCenter());
    // Opened before it is added, so an open() override cannot count on the panel layer being its
    // parent yet.
    panel->open();
    root->addSubView(panel, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
}

// In a 960 x 640 parent an anchor of (0.5, 0.5) gives (480, 320); a panel that ignores its anchor
// for positioning goes to (0, 0).
void placeInParent(engine::Node* panel, const engine::Node* parent)
{
    if (!panel || !parent)
        return;
    const engine::Size& size = parent->getContentSize();
    const engine::Vec2 anchor = panel->isIgnoreAnchorPointForPosition() ? engine::Vec2(0, 0) : panel->getAnchorPoint();
    panel->setPosition(size.width * anchor.x, size.height * anchor.y);
}

std::string text(const char* key)
{
    return NewLocalStringMgr::singleton()->getString(key);
}

bool isFailedRequest(engine::Ref* payload, const char* name)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    const unsigned number = MsgMap::singleton()->findMsgNumber(name);
    // The test on 0 keeps a name without a message number from matching a payload whose "msg" is
    // 0.
    return dict && number != 0 && dict->int64ForKey("msg") == int64_t(number);
}

namespace
{

void playRow(engine::Node* node, const char* timeline)
{
    if (auto* row = dynamic_cast<ViewNode*>(node))
        row->runAnimation(timeline);
}

} // namespace

void pressRow(MyScrollLayer* list, int index)
{
    playRow(list->getItemByIndex(index), "press");
}

void moveRow(MyScrollLayer* list)
{
    playRow(list->getTouchItem(), "normal");
}

void releaseRow(MyScrollLayer* list, int index)
{
    playRow(list->getItemByIndex(index), "tonormal");
}

std::vector<GameAsset> assetsOfText(const std::string& json, const char* what, std::size_t bound)
{
    std::vector<GameAsset> assets;
    JsonObject parser;
    engine::Ref* parsed = json.empty() ? nullptr : parser.parseJsonAsObject(json.data(), int(json.size()));
    if (auto* array = dynamic_cast<engine::Array*>(parsed)) {
        // The bound applies to the entries read, before the filter: with a bound of 3 and one
        // unfit entry among the first three, two are returned.
        const std::size_t count = RecordBoundedCount(array, what, bound);
        for (std::size_t i = 0; i < count; ++i) {
            const GameAsset asset = ResMgr::getAssetFromDictionary(array->objectAtIndex(i));
            // Only what can be given is listed: a known kind, a positive count, an item with its id.
            if (asset.type > ASSET_NONE && asset.type <= ASSET_ITEM && asset.count > 0
                && (asset.type == ASSET_ITEM) == (asset.id != 0))
                assets.push_back(asset);
        }
    }
    // Reached for a parsed value that is no array too, so that one is released as well.
    engine::safeRelease(parsed);
    return assets;
}

} // namespace panels
