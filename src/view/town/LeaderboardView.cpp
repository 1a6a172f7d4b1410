/*
 * Shows ranking tabs page by page and keeps the rows it receives, so that a page already loaded is
 * drawn from memory. A tab or page tap either draws at once or sends a request; the reply arrives
 * as S_LEADERBOARD, is written into the tab's list by rank, and is drawn only when it is for the
 * tab and page in view. A tap on a row sends its role id, and the S_LEADER_DETAIL reply opens a
 * window with that role's figures and a dressed hero model. Both replies are read through
 * RecordReader with the key tables below, and messages are received between onEnter and onExit.
 */
#include "src/view/town/LeaderboardView.h"

#include <algorithm>

#include "mylib/common/jsonobject.h"
#include "mylib/common/localtime.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/model/world/RecordKeys.h"
#include "src/view/events/EndlessView.h"
#include "src/view/frame/GameView.h"
#include "src/view/tower/HeroNode.h"
#include "src/view/frame/PanelSupport.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

constexpr double kUintMax = 4294967295.0;

// The last value for tab is -1, which validTab refuses, so it cannot be taken for tab 0.
const RecordKey kRankingKeys[] = {
    { "r", RecordKind::INT, INT32_MIN, INT32_MAX, 0 },
    { "tab", RecordKind::INT, INT32_MIN, INT32_MAX, -1 },
    { "start", RecordKind::INT, 1, LeaderboardView::kRankBound, 1 },
    { "total", RecordKind::INT, 0, LeaderboardView::kRankBound, 0 },
    { "lst", RecordKind::ARRAY, 0, 100, 0 },
};

const RecordKey kRowKeys[] = {
    { "r", RecordKind::INT, INT32_MIN, INT32_MAX, 0 },
    { "id", RecordKind::INT, 0, kUintMax, 0 },
    { "n", RecordKind::TEXT, 0, 0, 0 },
    { "s", RecordKind::TEXT, 0, 0, 0 },
};

const RecordKey kDetailKeys[] = {
    { "name", RecordKind::TEXT, 0, 0, 0 },
    { "lv", RecordKind::TEXT, 0, 0, 0 },
    { "sc", RecordKind::TEXT, 0, 0, 0 },
    { "g", RecordKind::INT, double(INT64_MIN), double(INT64_MAX), 0 },
    { "fl", RecordKind::INT, 1, 100, 1 },
    { "bo", RecordKind::TEXT, 0, 0, 0 },
    { "eq", RecordKind::TEXT, 0, 0, 0 },
    { "fa", RecordKind::TEXT, 0, 0, 0 },
};

// Must pass before a tab is used as an index into _lists, since tab numbers also come from a
// reply.
bool validTab(int tab)
{
    MYLIB_CHECK_RETURN(tab >= 0 && tab < LeaderboardView::TAB_COUNT, false);
    return true;
}

// Up to `size` whole numbers from the start of a JSON array text; missing places stay 0.
std::vector<int64_t> numbersOf(const std::string& json, std::size_t size, int64_t low, int64_t high)
{
    std::vector<int64_t> values(size, 0);
    JsonObject parser;
    // Empty text skips the parser. A text that is not an array leaves the zeros in place, and
    // [3,5] with size 7 gives 3, 5 and five zeros.
    engine::Ref* parsed = json.empty() ? nullptr : parser.parseJsonAsObject(json.data(), int(json.size()));
    if (auto* array = dynamic_cast<engine::Array*>(parsed)) {
        const std::size_t count = std::min(array->count(), size);
        for (std::size_t i = 0; i < count; ++i)
            values[i] = RecordElementInt(array->objectAtIndex(i), "leader detail", low, high, 0);
    }
    // The parsed object belongs to this function, so it is let go here, after the numbers have
    // been copied out.
    engine::safeRelease(parsed);
    return values;
}

} // namespace

// LeaderboardCell

bool LeaderboardCell::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "rank_label") {
            VIEW_BIND_MEMBER(_rank_label, node, "rank_label");
            return true;
        }
        if (name == "name_label") {
            VIEW_BIND_MEMBER(_name_label, node, "name_label");
            return true;
        }
        if (name == "score_label") {
            VIEW_BIND_MEMBER(_score_label, node, "score_label");
            return true;
        }
        if (name == "endless_icon") {
            VIEW_BIND_MEMBER(_endless_icon, node, "endless_icon");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler LeaderboardCell::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onClickEvent")
        return [this](engine::Ref*, engine::Control::EventType) {
            // The id is read at the tap, so a cell reused for another page asks for the role it
            // shows now; 0 means no role and sends nothing.
            if (_role_id != 0)
                GameSession::singleton()->sendLeaderDetail(_role_id);
        };
    return ViewNode::onResolveControlSelector(target, name);
}

void LeaderboardCell::updateWithData(const LeaderData& row)
{
    _role_id = row.roleID;
    if (_rank_label)
        _rank_label->setString(row.rank);
    if (_name_label)
        _name_label->setString(row.name);
    if (_score_label)
        _score_label->setString(row.score);
    // The mode is the tab the row came from, so the icon marks rows of tab 1.
    if (_endless_icon)
        _endless_icon->setVisible(row.mode == 1);
}

// LeaderboardDetail

LeaderboardDetail* LeaderboardDetail::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<LeaderboardDetail>(file, owner, "LeaderboardDetail");
}

void LeaderboardDetail::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = { { "C_POPUP_BACK", msg_selector(LeaderboardDetail::msg_C_POPUP_BACK) } };
    addViewMessages(this, kHandlers);
}

void LeaderboardDetail::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool LeaderboardDetail::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "hero_root") {
            _hero_root = node;
            ENGINE_ASSERT(node, "hero_root");
            return true;
        }
        const std::pair<const char*, engine::Label**> labels[]
            = { { "name_label", &_name_label }, { "level_label", &_level_label }, { "score_label", &_score_label },
                  { "gold_label", &_gold_label }, { "floor_label", &_floor_label } };
        for (const auto& l : labels) {
            if (name == l.first) {
                *l.second = dynamic_cast<engine::Label*>(node);
                ENGINE_ASSERT(*l.second, l.first);
                return true;
            }
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler LeaderboardDetail::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref*, engine::Control::EventType) { close(); };
    return ViewNode::onResolveControlSelector(target, name);
}

void LeaderboardDetail::open()
{
    ViewNode::open();
    // The flag lets one begin match one end: opening twice blurs once, and closing a window that
    // was never opened ends no blur.
    if (!_blurred) {
        _blurred = true;
        GameView::singleton()->beginBlurLayer(GAME_LAYER_SCREEN);
    }
}

void LeaderboardDetail::close()
{
    ViewNode::close();
    if (_blurred) {
        _blurred = false;
        GameView::singleton()->endBlurLayer(GAME_LAYER_SCREEN);
    }
}

void LeaderboardDetail::msg_C_POPUP_BACK(unsigned, engine::Ref*)
{
    GameController* controller = GameController::singleton();
    // Closes only while the mark is 19 or less, then raises it to 20. A handler with the same test
    // that runs afterwards returns, and so does the leaderboard's, whose limit is 9, so that one
    // back press does not close several views.
    if (controller->getResponseBack() > 19 || !isVisible())
        return;
    controller->setResponseBack(20);
    close();
}

void LeaderboardDetail::updateWithData(engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const RecordReader reply(dict, "leader detail", kDetailKeys);
    if (_name_label)
        _name_label->setString(ValidUTF8(reply.textValue("name")));
    if (_level_label)
        _level_label->setString(reply.textValue("lv"));
    if (_score_label)
        _score_label->setString(reply.textValue("sc"));
    if (_gold_label)
        _gold_label->setString(FormatNumber(reply.int64Value("g")));
    if (_floor_label)
        _floor_label->setString(StringWithFormat("%d", reply.intValue("fl")));

    _body.clear();
    for (int64_t v : numbersOf(reply.textValue("bo"), 7, INT32_MIN, INT32_MAX))
        _body.push_back(int(v));
    _equipments.clear();
    const std::vector<int64_t> equipment = numbersOf(reply.textValue("eq"), HeroNode::kEquipmentSlots, 0, 0xFFFFFFFFll);
    const std::vector<int64_t> costumes = numbersOf(reply.textValue("fa"), HeroNode::kEquipmentSlots, 0, 0xFFFFFFFFll);
    // A costume hides the equipment in the same slot, and 0 means none: equipment 101, 102 with
    // costumes 0, 205 gives 101, 205. Both lists have kEquipmentSlots entries, so one index fits
    // both.
    for (std::size_t i = 0; i < equipment.size(); ++i)
        _equipments.push_back(unsigned(costumes[i] != 0 ? costumes[i] : equipment[i]));

    // A window filled again drops its earlier model first. The pointer is cleared as well, since
    // the creation below can fail and return early, and a stale one would then remain.
    if (_hero_node) {
        _hero_node->removeFromParent();
        _hero_node = nullptr;
    }
    // No player stands behind this model; it is dressed only from the reply, so body and equipment
    // are set before the stand animation starts.
    _hero_node = HeroNode::createWithHero(nullptr);
    if (!_hero_node)
        return;
    _hero_node->updateBaseSkin(_body);
    _hero_node->updateEquipmentsShowWithID(&_equipments);
    _hero_node->spineAnimate(0, StringWithFormat("stand-1-%d", 2), true, 1.0f);
    if (_hero_root)
        _hero_root->addChild(_hero_node);
    else
        addChild(_hero_node);
}

// LeaderboardView

LeaderboardView::LeaderboardView()
    : _radio_group(RadioGroup::create())
{
    // Takes a reference that the destructor gives back, so the group lives as long as the view,
    // which never adds it to the node tree.
    _radio_group->retain();
}

LeaderboardView::~LeaderboardView()
{
    engine::safeRelease(_radio_group);
}

void LeaderboardView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "S_LEADERBOARD", msg_selector(LeaderboardView::msg_S_LEADERBOARD) },
        { "S_LEADER_DETAIL", msg_selector(LeaderboardView::msg_S_LEADER_DETAIL) },
        { "S_EL_REWARD_INFO", msg_selector(LeaderboardView::msg_S_EL_REWARD_INFO) },
        { "C_COMMON_BACK", msg_selector(LeaderboardView::msg_C_COMMON_BACK) },
    };
    addViewMessages(this, kHandlers);
}

void LeaderboardView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool LeaderboardView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "page_label") {
            VIEW_BIND_MEMBER(_page_label, node, "page_label");
            return true;
        }
        const std::pair<const char*, RichButton**> buttons[]
            = { { "close_button", &_close_button }, { "left_button", &_left_button },
                  { "right_button", &_right_button }, { "reward_button", &_reward_button } };
        for (const auto& b : buttons) {
            if (name == b.first) {
                *b.second = dynamic_cast<RichButton*>(node);
                ENGINE_ASSERT(*b.second, b.first);
                return true;
            }
        }
        if (name == "empty_root") {
            _empty_root = node;
            ENGINE_ASSERT(node, "empty_root");
            return true;
        }
        // Layout names count from 1 and the arrays from 0, so flag_1 fills _flags[0]. The tab
        // buttons and the rank cells follow the same rule.
        for (int k = 0; k < 3; ++k) {
            if (name == StringWithFormat("flag_%d", k + 1)) {
                _flags[k] = node;
                ENGINE_ASSERT(node, "flag");
                return true;
            }
        }
        for (int k = 0; k < TAB_COUNT; ++k) {
            if (name == StringWithFormat("tab_button_%d", k + 1)) {
                VIEW_BIND_MEMBER(_tab_buttons[k], node, "tab_button");
                return true;
            }
        }
        for (int k = 0; k < kPageSize; ++k) {
            if (name == StringWithFormat("rank_%d", k + 1)) {
                VIEW_BIND_MEMBER(_cells[k], node, "rank");
                return true;
            }
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler LeaderboardView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref*, engine::Control::EventType) { close(); };
    return ViewNode::onResolveControlSelector(target, name);
}

void LeaderboardView::layout()
{
    if (_close_button)
        _close_button->setClickHandler([this](RichButton*) { close(); });
    for (int k = 0; k < TAB_COUNT; ++k) {
        if (!_tab_buttons[k])
            continue;
        // The tag carries the array index to the click handler, so button position and tab number
        // must stay the same.
        _tab_buttons[k]->setTag(k);
        _radio_group->addRadioButton(_tab_buttons[k]);
        _tab_buttons[k]->setClickHandler([this](RichButton* button) { onTabTapped(button->getTag()); });
    }
    if (_tab_buttons[_tab])
        _tab_buttons[_tab]->setChecked(true);
    if (_reward_button)
        _reward_button->setClickHandler([](RichButton*) { GameSession::singleton()->sendEndlessRewardInfo(); });
    if (_left_button) {
        // Both arrows share onPageTapped and differ in the tag, which is the step: -1 goes back
        // and 1 goes on.
        _left_button->setTag(-1);
        _left_button->setClickHandler([this](RichButton* button) { onPageTapped(button->getTag()); });
    }
    if (_right_button) {
        _right_button->setTag(1);
        _right_button->setClickHandler([this](RichButton* button) { onPageTapped(button->getTag()); });
    }
    downloadContent(_tab, _page);
}

void LeaderboardView::downloadContent(int tab, int page)
{
    if (!validTab(tab))
        return;
    const std::vector<LeaderData>& list = _lists[tab];
    const std::size_t first = std::size_t(std::max(page, 0)) * kPageSize;
    // The page's first row stands for the whole page: a load time above 0 means that it has
    // arrived. Otherwise the ranks are requested, counted from 1, so page 2 starts at 2 *
    // kPageSize + 1.
    if (first < list.size() && list[first].loadedTime > 0)
        updatePageContent(tab, page);
    else
        GameSession::singleton()->sendLeaderboard(tab, page * kPageSize + 1, kPageSize);
}

void LeaderboardView::updatePageContent(int tab, int page)
{
    if (!validTab(tab))
        return;
    const std::vector<LeaderData>& list = _lists[tab];
    const int size = int(list.size());
    const int first = page * kPageSize;
    // Stops at the end of the list or of the page, whichever is first, so j stays below kPageSize
    // and within the cells. A page past the end fills no cell, and the next loop hides them all.
    const int end = std::min(size, first + kPageSize);
    int j = 0;
    for (; first + j < end; ++j) {
        if (!_cells[j])
            continue;
        _cells[j]->updateWithData(list[std::size_t(first + j)]);
        _cells[j]->setVisible(true);
    }
    for (; j < kPageSize; ++j)
        if (_cells[j])
            _cells[j]->setVisible(false);
    for (int k = 0; k < 3; ++k)
        if (_flags[k])
            _flags[k]->setVisible(page == 0 && size >= k + 1);
    // The page count rounds up: 21 to 30 rows make 3 pages, so the first reads 1 / 3.
    if (_page_label)
        _page_label->setString(size < 1 ? std::string() : StringWithFormat("%d / %d", page + 1, (size + 9) / 10));
    if (_reward_button)
        _reward_button->setVisible(tab == 1);
    if (_empty_root)
        _empty_root->setVisible(size == 0);
}

void LeaderboardView::onTabTapped(int tab)
{
    if (!validTab(tab))
        return;
    // Set before the request, because the reply's handler compares its tab and page with these to
    // decide whether to draw.
    _tab = tab;
    _page = 0;
    const std::vector<LeaderData>& list = _lists[tab];
    if (list.empty() || list[0].loadedTime < 1)
        GameSession::singleton()->sendLeaderboard(tab, 1, kPageSize);
    else
        updatePageContent(tab, 0);
}

void LeaderboardView::onPageTapped(int step)
{
    const int size = int(_lists[_tab].size());
    // No rows means no pages, and the remainder below would divide by zero.
    if (size == 0)
        return;
    const int pages = (size + 9) / 10;
    // Wraps at both ends. With 3 pages, back from page 0 gives (0 + 3 - 1) % 3 = 2, and on from
    // page 2 gives 6 % 3 = 0.
    _page = ((_page + pages + step) % pages + pages) % pages;
    downloadContent(_tab, _page);
}

void LeaderboardView::msg_S_LEADERBOARD(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const RecordReader reply(dict, "leaderboard", kRankingKeys);
    if (const int r = reply.intValue("r")) {
        panels::showCode(r);
        return;
    }
    const int tab = reply.intValue("tab");
    if (!validTab(tab))
        return;
    // The reader clamps the total to the bound the list keeps.
    const int total = reply.intValue("total");
    std::vector<LeaderData>& list = _lists[tab];
    // The list grows to the total but is never cut here, so rows already loaded keep their place.
    // Growing first also makes each rank from 1 to total a valid index below.
    if (int(list.size()) < total)
        list.resize(std::size_t(total));
    const int64_t now = LocalTime::singleton()->getCurrentTimestamp();
    engine::Array* rows = reply.boundedArray("lst");
    for (std::size_t i = 0; rows && i < rows->count(); ++i) {
        auto* element = dynamic_cast<engine::Dictionary*>(rows->objectAtIndex(i));
        if (!element)
            continue;
        const RecordReader row(element, "leaderboard row", kRowKeys);
        const int rank = row.intValue("r");
        // Ranks count from 1, so rank 11 goes to index 10; one outside 1 to total has no place in
        // the list and is dropped.
        if (rank < 1 || rank > total)
            continue;
        LeaderData& entry = list[std::size_t(rank - 1)];
        entry.roleID = row.uintValue("id");
        entry.mode = tab;
        entry.rank = StringWithFormat("NO.%d", rank);
        entry.name = ValidUTF8(row.textValue("n"));
        entry.score = ValidUTF8(row.textValue("s"));
        // Must be above 0, since 0 reads as not loaded and the page would be asked for again at
        // each visit; 1 is used when the clock gives no positive time.
        entry.loadedTime = now > 0 ? now : 1;
    }
    // A reply may come after the user has moved on. Its rows are kept either way, but drawn only
    // if its start falls on the page in view: start 1 belongs to page 0.
    if (tab == _tab && _page == (reply.intValue("start") - 1) / kPageSize)
        updatePageContent(tab, _page);
}

void LeaderboardView::msg_S_LEADER_DETAIL(unsigned, engine::Ref* payload)
{
    LeaderboardDetail* detail = LeaderboardDetail::createFromCCB("ccb/object/window-8-1", nullptr);
    if (!detail)
        return;
    GameView* root = GameView::singleton();
    detail->setAutoRemove(true);
    detail->setPosition(root->getCenter());
    detail->updateWithData(payload);
    detail->open();
    root->addSubView(detail, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
}

void LeaderboardView::msg_S_EL_REWARD_INFO(unsigned, engine::Ref* payload)
{
    EndlessRewardView::openWithReply(payload);
}

void LeaderboardView::msg_C_COMMON_BACK(unsigned, engine::Ref*)
{
    GameController* controller = GameController::singleton();
    // The same test as in the detail window with lower numbers: a mark of 10 or more, such as the
    // window's 20, keeps the leaderboard open.
    if (controller->getResponseBack() > 9 || !isVisible())
        return;
    controller->setResponseBack(10);
    close();
}
