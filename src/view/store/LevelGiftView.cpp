/*
 * Turns the server's fund list into records, shows them through recycled cells and credits the
 * diamonds of accepted claims. The info reply builds _records; each record keeps its position as
 * "index", which a cell sends back when its button is clicked and which the claim replies use to
 * find their rows. Cells copy their text and state when they are drawn, so a changed record shows
 * only after reload(). claim() raises _claims_out and a reply or a failure lowers it, and the
 * close button and the back key close the panel only at zero.
 */
#include "src/view/store/LevelGiftView.h"

#include <climits>

#include "mylib/common/msgcenter.h"
#include "mylib/common/output.h"
#include "src/control/GameSession.h"
#include "src/model/player/GameAsset.h"
#include "src/model/world/RecordKeys.h"
#include "src/platform/GameStat.h"
#include "src/view/frame/PanelSupport.h"
#include "src/view/frame/ViewMessages.h"

using namespace store_panel;

namespace
{

const RecordKey kResultKeys[] = {
    { "r", RecordKind::INT, INT_MIN, INT_MAX, 0 },
};
// The fund list: its rows and one claim mark per row.
const RecordKey kInfoKeys[] = {
    { "gs", RecordKind::ARRAY, 0, LevelGiftView::kMaxRows, 0 },
    { "step", RecordKind::TEXT, 0, LevelGiftView::kMaxRows, 0 },
};
const RecordKey kRowKeys[] = {
    { "lv", RecordKind::INT, 0, 100000, 0 },
    { "diam", RecordKind::INT, 0, 1000000, 0 },
};
// One table serves both claim replies: the single one uses "idx", the batch one uses "step", and
// both pay "diam". A missing "idx" reads as -1, which matches no row.
const RecordKey kClaimKeys[] = {
    { "diam", RecordKind::INT, 0, 10000000, 0 },
    { "idx", RecordKind::INT, -1, LevelGiftView::kMaxRows, -1 },
    { "step", RecordKind::TEXT, 0, LevelGiftView::kMaxRows, 0 },
};

// The reply's dictionary when it holds no refusal; null (check failure logged, or the code's
// text shown) otherwise.
engine::Dictionary* acceptedReply(engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN(dict, nullptr);
    if (const int r = RecordReader(dict, "level fund reply", kResultKeys).intValue("r")) {
        showCode(r);
        return nullptr;
    }
    return dict;
}

// Without a player the level is 0, so an unclaimed row that asks for level 1 or more stays locked.
int heroLevel()
{
    MyPlayer* p = player();
    return p ? p->getLevel() : 0;
}

// A missing key reads as 0 rather than being added to the record, which operator[] would do.
int intOf(const FundRecord& record, const char* key)
{
    auto found = record.find(key);
    return found == record.end() ? 0 : found->second.asInt();
}

// A record without the mark counts as claimed, so an incomplete record never offers a claim.
bool claimed(const FundRecord& record)
{
    auto found = record.find("isGet");
    return found == record.end() || found->second.asBool();
}

} // namespace

// A row.

RewardCell* RewardCell::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<RewardCell>(file, owner, "RewardCell");
}

bool RewardCell::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "levelLabel") {
            VIEW_BIND_MEMBER(_level_label, node, "levelLabel");
            return true;
        }
        if (name == "numberLabel") {
            VIEW_BIND_MEMBER(_number_label, node, "numberLabel");
            return true;
        }
        if (name == "getBtn") {
            VIEW_BIND_MEMBER(_get_btn, node, "getBtn");
            return true;
        }
        if (name == "eff_root") {
            VIEW_BIND_MEMBER(_eff_root, node, "eff_root");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

// Draws one of three states: claimable, claimed or not yet reached. Since the cell may have shown
// another row before, the leftovers of that row have to be reset first.
void RewardCell::updateData(FundRecord& record, const std::function<void(int)>& claim)
{
    const int level = intOf(record, "lv");
    if (_number_label)
        _number_label->setString(std::to_string(intOf(record, "diam")));
    if (_level_label)
        _level_label->setString(std::to_string(level));
    // A recycled cell may still be gray from a claimed row, so the gray is lifted here and put
    // back below only for a claimed record.
    if (_eff_root)
        _eff_root->setGray(0);
    if (!_get_btn)
        return;
    _get_btn->setNewsVisible(false);
    // At hero level 30, an unclaimed row for level 25 gets an enabled button with the news mark,
    // while one for level 35 gets a disabled button. The level itself is enough, as 30 >= 30
    // holds.
    if (!claimed(record) && heroLevel() >= level) {
        _get_btn->setEnabledAutoGray(true);
        _get_btn->setNewsVisible(true);
    } else if (claimed(record)) {
        if (_eff_root)
            _eff_root->setGray(1);
    } else {
        _get_btn->setEnabledAutoGray(false);
    }
    const int index = intOf(record, "index");
    // The handler is replaced on each update and holds the index by value. A recycled cell
    // therefore claims the row it shows now, and nothing refers to the record after _records is
    // rebuilt.
    _get_btn->setClickHandler([index, claim](RichButton*) {
        if (claim)
            claim(index);
    });
}

// The panel.

LevelGiftView* LevelGiftView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<LevelGiftView>(file, owner, "LevelGiftView");
}

bool LevelGiftView::init()
{
    return ViewNode::init();
}

bool LevelGiftView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "oneGetBtn") {
            VIEW_BIND_MEMBER(_one_get_btn, node, "oneGetBtn");
            return true;
        }
        if (name == "closeBtn") {
            VIEW_BIND_MEMBER(_close_btn, node, "closeBtn");
            return true;
        }
        if (name == "buyPanel") {
            _buy_panel = node;
            ENGINE_ASSERT(node, "buyPanel");
            return true;
        }
        if (name == "scrollLayer") {
            VIEW_BIND_MEMBER(_scroll_layer, node, "scrollLayer");
            return true;
        }
        // Pairs a node name with the address of the field it fills, so the three labels share one
        // loop with the same cast and assert.
        struct Text {
            const char* name;
            engine::Label** field;
        };
        const Text labels[]
            = { { "topLabel", &_top_label }, { "nameLebl", &_name_label }, { "tipsLabel", &_tips_label } };
        for (const Text& t : labels) {
            if (name == t.name) {
                *t.field = dynamic_cast<engine::Label*>(node);
                ENGINE_ASSERT(*t.field, t.name);
                return true;
            }
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

// Connects the list to this panel as its source and delegate. The rows themselves appear later,
// when the info reply has filled _records and calls reload().
void LevelGiftView::layout()
{
    ViewNode::layout();
    if (_buy_panel)
        _buy_panel->setVisible(false);
    if (_scroll_layer) {
        _scroll_layer->setDataSource(this);
        _scroll_layer->setDelegate(this);
        _scroll_layer->setDisplayItems(3);
    }
    if (_close_btn)
        _close_btn->setClickHandler([this](RichButton*) { closeUnlessClaiming(); });
}

void LevelGiftView::claim(int index)
{
    if (!panels::checkNetwork())
        return;
    // Counted only after the network check, so a claim that is never sent doesn't hold the panel
    // open. The count has to go up before the request leaves, so that its answer finds something
    // to settle.
    ++_claims_out;
    if (index < 0)
        GameSession::singleton()->sendLevelFundBatchGet();
    else
        GameSession::singleton()->sendLevelFundGet(index);
}

// Stops at zero, so a reply or failure with no claim out cannot push the count negative. A
// negative count would fail the test for zero and keep the panel from closing.
void LevelGiftView::settleClaim()
{
    if (_claims_out > 0)
        --_claims_out;
}

void LevelGiftView::closeUnlessClaiming()
{
    if (_claims_out == 0)
        close();
}

void LevelGiftView::onEnter()
{
    ViewNode::onEnter();
    setAutoRemove(true);
    static const ViewMessage kHandlers[] = {
        { "S_LEVEL_FUND_INFO", msg_selector(LevelGiftView::msg_S_LEVEL_FUND_INFO) },
        { "S_LEVEL_FUND_GET", msg_selector(LevelGiftView::msg_S_LEVEL_FUND_GET) },
        { "S_LEVEL_FUND_BATCH_GET", msg_selector(LevelGiftView::msg_S_LEVEL_FUND_BATCH_GET) },
        { "C_POPUP_BACK", msg_selector(LevelGiftView::msg_C_POPUP_BACK) },
        { "C_REQUEST_FAILED", msg_selector(LevelGiftView::msg_C_REQUEST_FAILED) },
    };
    addViewMessages(this, kHandlers);
    // The handlers are registered before the request goes out, so the reply has a receiver
    // whenever it comes.
    if (checkNetwork())
        GameSession::singleton()->sendLevelFundInfo();
}

void LevelGiftView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

int LevelGiftView::numberOfItems(MyScrollLayer*)
{
    return int(_records.size());
}

engine::Size LevelGiftView::itemSize(MyScrollLayer*)
{
    return engine::Size(500, 120);
}

// Reuses a cell the list has let go and builds a new one only when there is none, or when the
// dequeued node is of another type. An index outside _records still yields a cell, but its
// contents are not updated.
engine::Node* LevelGiftView::itemAtIndex(MyScrollLayer* list, int index)
{
    auto* cell = dynamic_cast<RewardCell*>(list->dequeueItem());
    if (!cell)
        cell = RewardCell::createFromCCB("ccb/ui/lg-1", nullptr);
    if (!cell)
        return nullptr;
    // The callback captures this panel, so a click in the cell ends up in claim() with the row's
    // stored index.
    if (index >= 0 && std::size_t(index) < _records.size())
        cell->updateData(_records[std::size_t(index)], [this](int row) { claim(row); });
    cell->setLocalZOrder(index);
    return cell;
}

void LevelGiftView::onItemClicked(MyScrollLayer*, int) { }

void LevelGiftView::onScrollTouchDown(MyScrollLayer* list, int index, const engine::Vec2&)
{
    panels::pressRow(list, index);
}

void LevelGiftView::onScrollTouchMove(MyScrollLayer* list, const engine::Vec2&)
{
    panels::moveRow(list);
}

void LevelGiftView::onScrollTouchUp(MyScrollLayer* list, int index, const engine::Vec2&)
{
    panels::releaseRow(list, index);
}

void LevelGiftView::reload()
{
    if (_scroll_layer)
        _scroll_layer->reload(false);
}

// Replaces the whole list with the server's view. The claim-all button starts hidden and is shown
// as soon as one row proves both unclaimed and reached. A refused reply returns early and leaves
// the present records and buttons as they are.
void LevelGiftView::msg_S_LEVEL_FUND_INFO(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = acceptedReply(payload);
    if (!dict)
        return;
    if (_buy_panel)
        _buy_panel->setVisible(false);
    if (_one_get_btn) {
        _one_get_btn->setVisible(false);
        _one_get_btn->setClickHandler([this](RichButton*) { claim(-1); });
    }
    const RecordReader reply(dict, "level fund", kInfoKeys);
    const std::string step = reply.textValue("step");
    engine::Array* rows = reply.boundedArray("gs");
    _records.clear();
    const int level = heroLevel();
    const std::size_t count = rows ? rows->count() : 0;
    // A row's position in "gs" is also its position in "step". With four rows and the marks "010",
    // rows 0 and 2 are open, row 1 is claimed, and row 3 has no mark and is taken as claimed.
    for (std::size_t i = 0; i < count; ++i) {
        const RecordReader row(
            dynamic_cast<engine::Dictionary*>(rows->objectAtIndex(i)), "level fund row", kRowKeys);
        FundRecord record;
        record["lv"] = engine::Value(row.intValue("lv"));
        record["diam"] = engine::Value(row.intValue("diam"));
        record["index"] = engine::Value(int(i));
        // A row past the end of the marks counts as claimed.
        const bool open = i < step.size() && step[i] == '0';
        record["isGet"] = engine::Value(!open);
        if (open && level >= row.intValue("lv") && _one_get_btn)
            _one_get_btn->setVisible(true);
        _records.push_back(record);
    }
    reload();
}

// Shows the amount first, even when there is no player to credit.
void LevelGiftView::grant(int diamonds)
{
    showNotice(text("useful_174") + std::to_string(diamonds));
    MyPlayer* p = player();
    if (!p)
        return;
    // The diamonds are added before the statistics, the save and the upload, so that these run
    // with the new balance in place. Moving the save up would leave the grant out of it.
    p->addAsset(ASSET_OP_LEVEL_FUND, GameAsset(ASSET_DIAMOND, 0, diamonds), true);
    GameStat::singleton()->sendAssetOpList();
    GameController::singleton()->save();
    GameController::singleton()->uploadGame();
}

void LevelGiftView::msg_S_LEVEL_FUND_GET(unsigned, engine::Ref* payload)
{
    // Settled before the reply is judged, so a refusal or a payload that is no dictionary releases
    // the panel as well.
    settleClaim();
    engine::Dictionary* dict = acceptedReply(payload);
    if (!dict)
        return;
    const RecordReader reply(dict, "level fund claim", kClaimKeys);
    const int index = reply.intValue("idx");
    // The index comes from the server and is checked against the present list. If it fits no row,
    // no mark changes, but the diamonds are still granted below.
    if (index >= 0 && std::size_t(index) < _records.size()) {
        _records[std::size_t(index)]["isGet"] = engine::Value(true);
        reload();
    }
    grant(reply.intValue("diam"));
}

void LevelGiftView::msg_S_LEVEL_FUND_BATCH_GET(unsigned, engine::Ref* payload)
{
    settleClaim();
    engine::Dictionary* dict = acceptedReply(payload);
    if (!dict)
        return;
    const RecordReader reply(dict, "level fund claims", kClaimKeys);
    const std::string step = reply.textValue("step");
    // Only a '1' changes a record; other characters and rows past the end of the text keep their
    // state. The marks "0110" set rows 1 and 2 as claimed. The list is reloaded once, after the
    // loop.
    for (FundRecord& record : _records) {
        const int index = intOf(record, "index");
        if (index >= 0 && std::size_t(index) < step.size() && step[std::size_t(index)] == '1')
            record["isGet"] = engine::Value(true);
    }
    reload();
    if (_one_get_btn)
        _one_get_btn->setVisible(false);
    grant(reply.intValue("diam"));
}

void LevelGiftView::msg_C_POPUP_BACK(unsigned, engine::Ref*)
{
    // While a claim is out the press is taken and the panel stays, so that nothing below closes.
    if (takeBack(this, kPopupLevel) && _claims_out == 0)
        close();
}

// The message tells of failures of other requests too, so only the two claim names count. If a
// failed info request were counted, it could release the panel while a claim was still out.
void LevelGiftView::msg_C_REQUEST_FAILED(unsigned, engine::Ref* payload)
{
    if (panels::isFailedRequest(payload, "S_LEVEL_FUND_GET") || panels::isFailedRequest(payload, "S_LEVEL_FUND_BATCH_GET"))
        settleClaim();
}
