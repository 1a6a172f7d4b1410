/*
 * Lists the saves that other user ids have left in the writable folder and lets the player delete
 * one or switch to it. updateContent() collects files by name, readRecord() checks and reads each
 * into _saves, and the scroll callbacks show rows from there. Deleting removes the file and posts
 * a message, on which the list scans the folder again. Choosing reads the file once more, keeps
 * the main save aside and stores the chosen id in the settings; the game then exits, as the id is
 * meant for the next start.
 */
#include "src/view/store/SaveView.h"

#include <algorithm>
#include <climits>

#include "engine/fileutils.h"
#include "engine/userdefault.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/model/world/RecordKeys.h"
#include "src/platform/GamePlugin.h"
#include "src/view/frame/MessageView.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

constexpr int kPanelLevel = 10;
// The floor shown is capped here: a save with "maxfl" 250 is listed as floor 100.
constexpr int kHighestFloor = 100;
constexpr const char* kSaveName = "game.sav";
// The most rows listed; saves past it are passed over.
constexpr std::size_t kMostSaves = 200;
// A candidate file larger than any save the game writes is no save: it is not read.
constexpr std::size_t kLargestSave = 8u << 20;

const RecordKey kGlobalKeys[] = {
    { "time", RecordKind::INT, 0, 9.2233720368547758e18, 0 },
};
// A missing level or floor reads as 1, the lowest value allowed, while gold and diamonds fall back
// to 0.
const RecordKey kPlayerKeys[] = {
    { "name", RecordKind::TEXT, 0, 0, 0 },
    { "lv", RecordKind::INT, 1, INT_MAX, 1 },
    { "gold", RecordKind::INT, 0, INT_MAX, 0 },
    { "diam", RecordKind::INT, 0, INT_MAX, 0 },
    { "maxfl", RecordKind::INT, 1, INT_MAX, 1 },
};

std::string text(const char* key)
{
    return NewLocalStringMgr::singleton()->getString(key);
}

} // namespace

// ---- row ------------------------------------------------------------------------------------

SaveItem* SaveItem::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<SaveItem>(file, owner, "SaveItem");
}

bool SaveItem::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this && name == "content_label") {
        VIEW_BIND_MEMBER(_content_label, node, "content_label");
        return true;
    }
    if (target == this && name == "del_button") {
        VIEW_BIND_MEMBER(_del_button, node, "del_button");
        return true;
    }
    return ViewNode::onAssignMember(target, name, node);
}

void SaveItem::layout()
{
    ViewNode::layout();
    if (!_del_button)
        return;
    _del_button->setClickHandler([this](RichButton*) {
        // The path is copied because the row can be recycled for another save, or destroyed, while
        // the question is open. Reading _path at confirmation could then delete the wrong file.
        const std::string path = _path;
        MessageView::showWithConfirmCancel(
            text("useful_172"), "",
            [path] {
                // The file goes before the message is posted, so the new scan no longer finds it.
                // If the removal fails, the message is posted all the same and the scan lists the
                // save again.
                engine::FileUtils::getInstance()->removeFile(path);
                MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_DELETE_SAVE"), nullptr);
            },
            nullptr, "", "", true);
    });
}

void SaveItem::updateWithData(const SaveRecord& record)
{
    // The path changes together with the text, so a recycled row's delete button always acts on
    // the save it shows.
    _path = record.path;
    if (_content_label)
        _content_label->setString(
            record.name + "\n" + StringWithFormat("%s: %d", text("useful_119").c_str(), record.level));
}

// ---- list -----------------------------------------------------------------------------------

void SaveView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = { { "C_DELETE_SAVE", msg_selector(SaveView::msg_C_DELETE_SAVE) },
        { "C_COMMON_BACK", msg_selector(SaveView::msg_C_COMMON_BACK) } };
    addViewMessages(this, kHandlers);
}

void SaveView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool SaveView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this && name == "scroll") {
        VIEW_BIND_MEMBER(_scroll, node, "scroll");
        return true;
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler SaveView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref*, engine::Control::EventType) { close(); };
    return ViewNode::onResolveControlSelector(target, name);
}

void SaveView::layout()
{
    ViewNode::layout();
    if (!_scroll)
        return;
    _scroll->setDataSource(this);
    _scroll->setDelegate(this);
    _scroll->setDisplayItems(3);
}

// Fills the record only when the file was read within 8 MB and accepted as a save of the given
// user id. On false the record has not been touched. It uses nothing of the panel, so the
// confirmation callback can call it without holding on to the view.
bool SaveView::readRecord(const std::string& path, const std::string& uid, SaveRecord* record)
{
    std::string content;
    if (ReadWholeFile(path.c_str(), content, kLargestSave) != ReadFileResult::Read)
        return false;
    // The whole save is checked, as the main save is before it is taken.
    engine::Dictionary* root = GameController::singleton()->readSaveOfUser(content, uid);
    if (!root)
        return false;
    RecordReader global(root->dictForKey("global"), "saved game: global", kGlobalKeys);
    RecordReader player(root->dictForKey("player"), "saved game: player", kPlayerKeys);
    record->path = path;
    record->uid = uid;
    record->time = global.int64Value("time");
    record->name = player.textValue("name");
    record->level = player.intValue("lv");
    record->gold = player.intValue("gold");
    record->diamond = player.intValue("diam");
    record->floor = std::min(player.intValue("maxfl"), kHighestFloor);
    return true;
}

// Rebuilds _saves from the folder and returns whether there is something to list. When nothing is
// found it returns before the scroll layer is reloaded, and the caller is expected to act on the
// false.
bool SaveView::updateContent()
{
    const std::string own = GamePlugin::singleton()->getUniqueUserID();
    std::string folder = engine::FileUtils::getInstance()->getWritablePath();
    std::vector<std::pair<std::string, std::string>> files;
    TraversalDirectory(folder.c_str(), [&](bool isFolder, const char* fullPath, const char* name) {
        // The limit counts files whose names match, before they are read, so one that later proves
        // unreadable still takes up a place.
        if (isFolder || files.size() >= kMostSaves)
            return;
        const std::vector<std::string> parts = SplitString(name, '_');
        // "u1_game.sav" splits into "u1" and "game.sav" and is kept. "a_b_game.sav" gives three
        // parts and is passed over, as are a name without an id and the present user's own file.
        if (parts.size() == 2 && parts[1] == kSaveName && parts[0] != own && !parts[0].empty())
            files.emplace_back(fullPath, parts[0]);
    });
    _saves.clear();
    for (const auto& file : files) {
        SaveRecord record;
        if (readRecord(file.first, file.second, &record))
            _saves.push_back(record);
    }
    if (_saves.empty()) {
        CheckFailed("_saves.size() > 0", __FILE__, __func__, __LINE__);
        return false;
    }
    if (_scroll)
        _scroll->reload(false);
    return true;
}

int SaveView::numberOfItems(MyScrollLayer*)
{
    return int(_saves.size());
}

engine::Size SaveView::itemSize(MyScrollLayer*)
{
    return engine::Size(360, 110);
}

// When no row can be built, the list gets an empty node instead of null. An index outside _saves
// leaves the row's contents as they were.
engine::Node* SaveView::itemAtIndex(MyScrollLayer* list, int index)
{
    auto* row = dynamic_cast<SaveItem*>(list->dequeueItem());
    if (!row)
        row = SaveItem::createFromCCB("ccb/object/button-53-1", nullptr);
    if (!row)
        return engine::Node::create();
    if (index >= 0 && std::size_t(index) < _saves.size())
        row->updateWithData(_saves[std::size_t(index)]);
    row->setLocalZOrder(index);
    return row;
}

void SaveView::onItemClicked(MyScrollLayer*, int index)
{
    if (index < 0 || std::size_t(index) >= _saves.size())
        return;
    const SaveRecord& r = _saves[std::size_t(index)];
    const std::string content = StringWithFormat("%s\n%s%d\n%s%d\n%s%d\n%s%d\n\n%s", r.name.c_str(),
        text("useful_119").c_str(), r.level, text("useful_121").c_str(), r.gold, text("useful_174").c_str(), r.diamond,
        text("useful_122").c_str(), r.floor, text("useful_173").c_str());
    // The callback holds a copy, because _saves may be rebuilt before the player confirms and a
    // reference into it would then dangle.
    const SaveRecord chosen = r;
    MessageView::showWithConfirmCancel(content, "", [chosen] {
        // The file may have changed since it was listed: it is read whole again, and the main
        // save is kept aside, before the next start is pointed at it.
        SaveRecord again;
        // The order matters: the main save is kept aside only once the chosen one has been read
        // again. If either step fails, the stored id stays as it is and the game goes on with the
        // present save.
        if (!readRecord(chosen.path, chosen.uid, &again)
            || !GameController::singleton()->keepMainSaveAside("replaced")) {
            OutputString(OUTPUT_ERROR, 12, "saved game: the chosen save of %s does not read", chosen.uid.c_str());
            return;
        }
        engine::UserDefault* settings = engine::UserDefault::getInstance();
        // The id is flushed to storage before the closing notice appears, because that notice ends
        // the app and an unflushed setting could be lost.
        settings->setStringForKey("my_uuid", chosen.uid);
        settings->flush();
        MessageView::showWithClose(
            text("useful_175"), "", [] { GamePlugin::singleton()->exitApp(); }, "", true);
    }, nullptr, "", "", true);
}

void SaveView::playRow(const char* timeline)
{
    // Does nothing without a scroll layer, without a touched item, or when the item is no
    // ViewNode, such as the plain node itemAtIndex() may return.
    if (auto* row = dynamic_cast<ViewNode*>(_scroll ? _scroll->getTouchItem() : nullptr))
        row->runAnimation(timeline);
}

void SaveView::onScrollTouchDown(MyScrollLayer*, int, const engine::Vec2&)
{
    playRow("press");
}

void SaveView::onScrollTouchMove(MyScrollLayer*, const engine::Vec2&)
{
    playRow("normal");
}

void SaveView::onScrollTouchUp(MyScrollLayer*, int, const engine::Vec2&)
{
    playRow("tonormal");
}

void SaveView::msg_C_DELETE_SAVE(unsigned, engine::Ref*)
{
    // Deleting the last listed save leaves nothing to show, so the panel closes.
    if (!updateContent())
        close();
}

void SaveView::msg_C_COMMON_BACK(unsigned, engine::Ref*)
{
    GameController* controller = GameController::singleton();
    // A back press already answered at level 10 or higher is left alone, as is one that comes
    // while the panel is hidden.
    if (controller->getResponseBack() > 9 || !isVisible())
        return;
    // Records this panel's level as the answer to the press before closing, so that a later
    // receiver making the same test sees it as taken and doesn't close too.
    controller->setResponseBack(kPanelLevel);
    close();
}
