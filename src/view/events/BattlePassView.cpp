/*
 * Runs the battle pass screen: a ladder of level rewards and a list of tasks, on two tabs. The
 * opening reply fills the reward rows and three strings of claim states, where row i of the ladder
 * belongs to character i of each string. The score comes from the player's pass and gives the
 * current level, which the rows are drawn with, so the level is worked out before the lists
 * reload. Tasks are claimed through the controller with an immediate result; rewards are asked of
 * the server, and the screen changes when the reply message arrives.
 */
#include "src/view/events/BattlePassView.h"

#include <algorithm>
#include <climits>

#include "mylib/common/msgcenter.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/control/ResMgr.h"
#include "src/model/player/BPTaskTemplate.h"
#include "src/model/player/BattlePass.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/RecordKeys.h"
#include "src/platform/GamePlugin.h"
#include "src/view/events/BPInfoView.h"
#include "src/view/frame/PanelSupport.h"
#include "src/view/items/PropItem.h"
#include "src/view/store/StorePanel.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

// Numbers given to panels::showCode: 200 when there is no player to check a gift against, 284 when
// no ad starts, and 303 when the batch claim finds no task to claim.
constexpr int kBagFullCode = 200;
constexpr int kNoAdCode = 284;
constexpr int kNothingClaimedCode = 303;
const char* const kRewardRow = "ccb/ui/dc-1";
const char* const kTaskRow = "ccb/ui/dc-2";

// The reply that opens the screen: the level rows and one claim character per row and kind.
const RecordKey kInfoKeys[] = {
    { "lst", RecordKind::ARRAY, 0, BattlePassView::kMaxLevels, 0 },
    { "pst", RecordKind::TEXT, 0, BattlePassView::kMaxLevels, 0 },
    { "ast", RecordKind::TEXT, 0, BattlePassView::kMaxLevels, 0 },
    { "fst", RecordKind::TEXT, 0, BattlePassView::kMaxLevels, 0 },
};
// One level row; each reward is the JSON text of one asset.
const RecordKey kLevelKeys[] = {
    { "id", RecordKind::INT, 0, 1000000, 0 },
    { "scr", RecordKind::INT, 0, INT_MAX, 0 },
    { "pr", RecordKind::TEXT, 0, 512, 0 },
    { "ar", RecordKind::TEXT, 0, 512, 0 },
    { "fr", RecordKind::TEXT, 0, 512, 0 },
};
// The replies of a claim and of the batch claim.
const RecordKey kClaimKeys[] = {
    { "r", RecordKind::INT, INT_MIN, INT_MAX, 0 },
    { "tp", RecordKind::INT, 0, BP_REWARD_FREE, 0 },
    { "step", RecordKind::TEXT, 0, BattlePassView::kMaxLevels, 0 },
    { "pst", RecordKind::TEXT, 0, BattlePassView::kMaxLevels, 0 },
    { "fst", RecordKind::TEXT, 0, BattlePassView::kMaxLevels, 0 },
};

MyPlayer* player()
{
    return GameController::singleton()->getMyPlayer();
}

// Scales the bar along x to value ÷ whole (÷ 1 when whole is below 2), within empty and full.
void scaleBar(engine::Node* bar, int value, int whole)
{
    if (!bar)
        return;
    // 25 of 100 gives 0.25, and 120 of 100 is held at 1. A whole of 0 divides by 1, so 0 of 0
    // gives an empty bar and not a division by zero.
    const float rate = float(value) / float(whole < 2 ? 1 : whole);
    bar->setScaleX(std::clamp(rate, 0.0f, 1.0f));
}

void setLabel(engine::Label* label, const std::string& text)
{
    if (label)
        label->setString(text);
}

void setGray(EffectNode* node, bool gray)
{
    if (node)
        node->setGray(gray ? 1.0f : 0.0f);
}

// The bag's answer to a gift: 0 when it fits.
int checkGift(const std::vector<GameAsset>& gift)
{
    MyPlayer* p = player();
    // Without a player the gift counts as not fitting, so a claim stops here before anything is
    // sent.
    return p ? p->checkObtainAssets(gift) : kBagFullCode;
}

// Binds the member when the table names it; false for a name it does not know.
template <class T, std::size_t N>
bool bindMember(const std::pair<const char*, T**> (&table)[N], const std::string& name, engine::Node* node)
{
    // All entries of a table share one type T, which is why the callers keep a table for each
    // member type.
    for (const auto& entry : table) {
        if (name == entry.first) {
            *entry.second = dynamic_cast<T*>(node);
            // A node of another type leaves the member null and trips the assertion. The name
            // still counts as known, so the base class is not asked about it.
            ENGINE_ASSERT(*entry.second, entry.first);
            return true;
        }
    }
    return false;
}

} // namespace

// A level row.

BPRewardItem* BPRewardItem::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<BPRewardItem>(file, owner, "BPRewardItem");
}

bool BPRewardItem::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "_eff_root") {
            VIEW_BIND_MEMBER(_eff_root, node, "_eff_root");
            return true;
        }
        if (name == "_level_label") {
            VIEW_BIND_MEMBER(_level_label, node, "_level_label");
            return true;
        }
        // The table holds the addresses of this row's own members, so it must be built on each
        // call. As a static it would bind the cells of later rows into the first one.
        const std::pair<const char*, PropItem**> cells[]
            = { { "_pay_reward", &_pay_reward }, { "_ad_reward", &_ad_reward }, { "_free_reward", &_free_reward } };
        if (bindMember(cells, name, node))
            return true;
        if (name == "_pay_hint") {
            _pay_hint = node;
            ENGINE_ASSERT(node, "_pay_hint");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

void BPRewardItem::layout()
{
    ViewNode::layout();
    const int kinds[] = { BP_REWARD_PASS, BP_REWARD_AD, BP_REWARD_FREE };
    for (int kind : kinds)
        if (PropItem* cell = getCell(kind))
            cell->setTag(kind);
    if (_ad_reward)
        _ad_reward->setBPAdVisible(true);
}

// Null for an unknown kind and for a cell the layout did not bind, so callers test the result.
PropItem* BPRewardItem::getCell(int kind) const
{
    switch (kind) {
    case BP_REWARD_PASS: return _pay_reward;
    case BP_REWARD_AD: return _ad_reward;
    case BP_REWARD_FREE: return _free_reward;
    default: return nullptr;
    }
}

// The list reuses rows, so each property is set both ways here. Setting one just when it is true
// would leave the look of the level the row showed before.
void BPRewardItem::updateWithData(
    const BPRewardInfo& info, int currentLevel, bool passClaimed, bool adClaimed, bool freeClaimed)
{
    // A level that is reached is in colour: at current level 3, row 3 is coloured and row 4 gray.
    setGray(_eff_root, info.level > currentLevel);
    setLabel(_level_label, StringWithFormat("lv%d", info.level));
    struct Cell {
        PropItem* cell;
        // A reference into info, which outlives this local table, so no asset is copied.
        const GameAsset& asset;
        bool claimed;
        const char* key;
    };
    const Cell cells[] = { { _pay_reward, info.pass, passClaimed, "payreward_%d" },
        { _ad_reward, info.ad, adClaimed, "adreward_%d" }, { _free_reward, info.free, freeClaimed, "freereward_%d" } };
    for (const Cell& c : cells) {
        if (!c.cell)
            continue;
        c.cell->updateWithAsset(c.asset);
        // A claimed cell is disabled and marked as got.
        c.cell->setEnabled(!c.claimed);
        c.cell->setBPGotVisible(c.claimed);
        // The text key is made from the kind and the level: the pass reward of level 5 reads
        // "payreward_5".
        c.cell->setDescription(true, panels::text(StringWithFormat(c.key, info.level).c_str()));
    }
    // The hint marks a pass reward that can be taken now: its level is reached and it is not yet
    // claimed.
    if (_pay_hint)
        _pay_hint->setVisible(info.level <= currentLevel && !passClaimed);
}

// A task row.

BPTaskItem* BPTaskItem::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<BPTaskItem>(file, owner, "BPTaskItem");
}

bool BPTaskItem::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "_eff_root") {
            VIEW_BIND_MEMBER(_eff_root, node, "_eff_root");
            return true;
        }
        const std::pair<const char*, engine::Label**> labels[] = { { "_title_label", &_title_label },
            { "_score_label", &_score_label }, { "_progress_label", &_progress_label } };
        if (bindMember(labels, name, node))
            return true;
        const std::pair<const char*, engine::Node**> roots[]
            = { { "_hint_node", &_hint_node }, { "_progress_bar", &_progress_bar }, { "_loop_root", &_loop_root } };
        if (bindMember(roots, name, node))
            return true;
    }
    return ViewNode::onAssignMember(target, name, node);
}

void BPTaskItem::updateWithInfo(const BPTaskInfo& info)
{
    // A claimed task turns gray and loses its hint, even though it still counts as finished.
    setGray(_eff_root, info.claimed);
    if (_hint_node)
        _hint_node->setVisible(info.finished && !info.claimed);
    setLabel(_title_label, info.title);
    setLabel(_score_label, StringWithFormat("%d", info.score));
    setLabel(_progress_label, StringWithFormat("%d / %d", info.progress, info.requirement));
    // The bar follows the label: 3 of 4 shows "3 / 4" and scales to 0.75. Progress beyond the
    // requirement keeps the bar full, while the label shows the real number.
    scaleBar(_progress_bar, info.progress, info.requirement);
    if (_loop_root)
        _loop_root->setVisible(info.more);
}

// The screen.

BattlePassView* BattlePassView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<BattlePassView>(file, owner, "BattlePassView");
}

BattlePassView::~BattlePassView()
{
    // The radio group is held by this screen through a counted reference, taken in layout.
    engine::safeRelease(_tabs);
}

bool BattlePassView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target != this)
        return ViewNode::onAssignMember(target, name, node);
    // Names are tried table by table, one for each member type; a name found in none of them goes
    // to the base class.
    const std::pair<const char*, RichButton**> buttons[]
        = { { "_close_button", &_close_button }, { "_info_button", &_info_button }, { "_batch_button", &_batch_button } };
    if (bindMember(buttons, name, node))
        return true;
    const std::pair<const char*, RadioButton**> tabs[]
        = { { "_reward_button", &_reward_button }, { "_task_button", &_task_button } };
    if (bindMember(tabs, name, node))
        return true;
    const std::pair<const char*, MyScrollLayer**> lists[]
        = { { "_reward_scroll", &_reward_scroll }, { "_task_scroll", &_task_scroll } };
    if (bindMember(lists, name, node))
        return true;
    const std::pair<const char*, engine::Label**> labels[]
        = { { "_score_label", &_score_label }, { "_level_label", &_level_label } };
    if (bindMember(labels, name, node))
        return true;
    const std::pair<const char*, engine::Sprite**> sprites[]
        = { { "_level_icon", &_level_icon }, { "_title_sprite", &_title_sprite } };
    if (bindMember(sprites, name, node))
        return true;
    if (name == "_level_fx") {
        VIEW_BIND_MEMBER(_level_fx, node, "_level_fx");
        return true;
    }
    const std::pair<const char*, engine::Node**> roots[] = { { "_paid_root", &_paid_root }, { "_score_bar", &_score_bar },
        { "_reward_head", &_reward_head } };
    if (bindMember(roots, name, node))
        return true;
    return ViewNode::onAssignMember(target, name, node);
}

void BattlePassView::layout()
{
    ViewNode::layout();
    if (_close_button)
        _close_button->setClickHandler([this](RichButton*) { close(); });
    if (_info_button) {
        _info_button->setClickHandler([](RichButton*) {
            if (BPInfoView* info = BPInfoView::createFromCCB("ccb/ui/dc-3", nullptr))
                store_panel::showOnPanelLayer(info);
        });
    }
    if (_title_sprite)
        _title_sprite->setTexture(NewLocalStringMgr::singleton()->getResourceWithSuffix("image/ui/fx-6.png"));
    // Takes a reference to the new group, which the destructor gives back.
    engine::assignRef(_tabs, RadioGroup::create());
    for (RadioButton* tab : { _reward_button, _task_button }) {
        if (!tab)
            continue;
        tab->setGroup(_tabs);
        // One handler serves both tabs: a click on the reward tab gives true and shows the ladder,
        // a click on the task tab gives false.
        tab->setClickHandler([this](RichButton* clicked) { showTab(clicked == _reward_button); });
    }
    if (_reward_button)
        _reward_button->setChecked(true);
    for (MyScrollLayer* list : { _reward_scroll, _task_scroll }) {
        if (!list)
            continue;
        // Both lists take their rows from this object, and the callbacks tell them apart by the
        // list pointer.
        list->setDataSource(this);
        list->setDelegate(this);
        list->setDisplayItems(4);
    }
    showTab(true);
    if (_batch_button)
        _batch_button->setClickHandler([this](RichButton*) { batchClaim(); });
}

// Just switches visibility; both lists keep their rows and offsets while hidden.
void BattlePassView::showTab(bool rewards)
{
    if (_reward_scroll)
        _reward_scroll->setVisible(rewards);
    if (_task_scroll)
        _task_scroll->setVisible(!rewards);
    // The ladder's column headings go with it.
    if (_reward_head)
        _reward_head->setVisible(rewards);
}

void BattlePassView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "S_BP_REWARD_GET", msg_selector(BattlePassView::msg_S_BP_REWARD_GET) },
        { "S_BP_REWARD_BATCH_GET", msg_selector(BattlePassView::msg_S_BP_REWARD_BATCH_GET) },
        { "C_COMMON_BACK", msg_selector(BattlePassView::msg_C_COMMON_BACK) },
    };
    addViewMessages(this, kHandlers);
}

void BattlePassView::onExit()
{
    // Pairs with the registration in onEnter, so that no reply is delivered to the screen once it
    // has left the scene.
    MsgCenter::singleton()->removeReceiver(this);
    // The hub's badges follow what was claimed here.
    GameSession::singleton()->sendCheckNews(false, false, false, true, passScore());
    ViewNode::onExit();
}

// Read afresh from the pass at each call, so it includes points from a task claimed a moment ago.
// Without a pass the score is 0.
int BattlePassView::passScore()
{
    BattlePass* pass = GameController::singleton()->getBattlePass();
    return pass ? pass->getTotalScore() : 0;
}

// Any kind other than pass and ad gives the free string. A kind that comes from a reply must
// therefore be checked before it is used here.
std::string& BattlePassView::states(int kind)
{
    return kind == BP_REWARD_PASS ? _pass_states : (kind == BP_REWARD_AD ? _ad_states : _free_states);
}

const std::string& BattlePassView::states(int kind) const
{
    return kind == BP_REWARD_PASS ? _pass_states : (kind == BP_REWARD_AD ? _ad_states : _free_states);
}

// With the text "100", row 0 is claimed and rows 1 and 2 are open. Row 3 lies past the end and
// counts as claimed, so a short or empty string never offers a reward that the server did not list
// as open.
bool BattlePassView::isClaimed(int kind, std::size_t row) const
{
    const std::string& text = states(kind);
    return row >= text.size() || text[row] != '0';
}

// Takes the opening reply and rebuilds the whole screen from it. A payload that is not a
// dictionary leaves the screen as it was.
void BattlePassView::updateWithData(engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const RecordReader reply(dict, "battle pass rewards", kInfoKeys);
    _pass_states = reply.textValue("pst");
    _ad_states = reply.textValue("ast");
    _free_states = reply.textValue("fst");
    _rewards.clear();
    engine::Array* list = reply.boundedArray("lst");
    const std::size_t count = list ? list->count() : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const RecordReader row(dynamic_cast<engine::Dictionary*>(list->objectAtIndex(i)), "battle pass level", kLevelKeys);
        BPRewardInfo info;
        info.level = row.intValue("id");
        info.score = row.intValue("scr");
        info.pass = ResMgr::readRewardAssetText(row.textValue("pr"), "battle pass reward");
        info.ad = ResMgr::readRewardAssetText(row.textValue("ar"), "battle pass reward");
        info.free = ResMgr::readRewardAssetText(row.textValue("fr"), "battle pass reward");
        // Each list entry adds a row, with no entry skipped, because a row's position is also its
        // index into the claim strings.
        _rewards.push_back(info);
    }
    // Without a list this starts false, so a reply that lacks one does not announce that
    // everything is claimed.
    bool allClaimed = list != nullptr;
    for (std::size_t i = 0; i < _rewards.size() && allClaimed; ++i)
        allClaimed = isClaimed(BP_REWARD_PASS, i) && isClaimed(BP_REWARD_AD, i) && isClaimed(BP_REWARD_FREE, i);
    // Both updates come before the reloads: the first fills _tasks, which the task list counts and
    // shows, and the second sets _current_level, which decides which reward rows are gray.
    updateTaskInfo();
    updateBattlePass();
    if (_paid_root)
        _paid_root->setVisible(true);
    if (_reward_scroll)
        _reward_scroll->reload(true);
    if (_task_scroll)
        _task_scroll->reload(false);
    // With nothing left in any of the three kinds, a notice is shown and both tabs are disabled,
    // which leaves the screen on the list it shows.
    if (allClaimed) {
        store_panel::showNotice(panels::text("useful_233"));
        for (RadioButton* tab : { _reward_button, _task_button })
            if (tab)
                tab->setEnabled(false);
    }
}

// Copies what the rows need out of the pass, so the list does not touch the task objects while
// drawing. It must run again after each claim, since the copies do not follow the model.
void BattlePassView::updateTaskInfo()
{
    _tasks.clear();
    BattlePass* pass = GameController::singleton()->getBattlePass();
    const int queues = pass ? pass->getTaskCount() : 0;
    for (int q = 0; q < queues; ++q) {
        const BattlePass::TaskQueue& queue = pass->getTasksWithIndex(q);
        // The head of a queue is its current task; those behind it just set the "more" mark. An
        // empty queue or a task without a template gives no row.
        BPDailyTask* task = queue.empty() ? nullptr : queue.at(0);
        BPTaskTemplate* temp = task ? task->getTemplate() : nullptr;
        if (!temp)
            continue;
        BPTaskInfo info;
        info.id = temp->getID();
        info.title = panels::text(StringWithFormat("bptask_%d", temp->_type).c_str());
        info.score = temp->_score;
        info.progress = task->getValue();
        info.requirement = temp->_require_num;
        info.more = queue.size() > 1;
        info.finished = info.progress >= info.requirement;
        info.claimed = task->getState() == 1;
        _tasks.push_back(info);
    }
    // Tasks ready to claim come first, then those still running, then the claimed ones, and by id
    // within a group. With 5 running, 7 ready and 2 claimed, the order is 7, 5, 2.
    std::stable_sort(_tasks.begin(), _tasks.end(), [](const BPTaskInfo& a, const BPTaskInfo& b) {
        if (a.claimed != b.claimed)
            return !a.claimed;
        if (a.finished != b.finished)
            return a.finished;
        return a.id < b.id;
    });
}

// Finds the level of the last row whose score is reached, and the score of the row after it. With
// rows at 100, 200 and 300 for levels 1 to 3, a score of 250 gives level 2 and next 300. The walk
// stops at the first row out of reach, so the rows must be in rising order of score. Below the
// first row the level is 0.
int BattlePassView::calScoreLevel(int score, int* next) const
{
    int level = 0;
    // Stays at the score itself when no higher row exists: past the last row, 350 gives next 350,
    // so the label reads "350 / 350" and the bar is full.
    int threshold = score;
    for (const BPRewardInfo& row : _rewards) {
        if (row.score > score) {
            threshold = row.score;
            break;
        }
        level = row.level;
    }
    if (next)
        *next = threshold;
    return level;
}

// Redraws the head of the screen and stores _current_level. It needs _rewards to be filled, since
// an empty ladder gives level 0.
void BattlePassView::updateBattlePass()
{
    const int score = passScore();
    int next = 0;
    _current_level = calScoreLevel(score, &next);
    setLabel(_score_label, StringWithFormat("%d / %d", score, next));
    // Measured from 0 and not from the last level: 250 towards 300 fills 0.83 of the bar.
    scaleBar(_score_bar, score, next);
    setLabel(_level_label, StringWithFormat("lv%d", _current_level));
    if (_reward_button)
        _reward_button->setNewsVisible(hasReward());
    if (_task_button) {
        BattlePass* pass = GameController::singleton()->getBattlePass();
        _task_button->setNewsVisible(pass && pass->hasNewFinTask());
    }
    if (_level_icon)
        _level_icon->setSpriteFrame("10-7-1.png");
}

// True when a row whose score is reached has an open reward of any kind. The ad reward counts too,
// so the mark can stay on after a batch claim, which leaves ads out.
bool BattlePassView::hasReward() const
{
    const int score = passScore();
    for (std::size_t i = 0; i < _rewards.size(); ++i) {
        if (_rewards[i].score <= score
            && (!isClaimed(BP_REWARD_PASS, i) || !isClaimed(BP_REWARD_AD, i) || !isClaimed(BP_REWARD_FREE, i)))
            return true;
    }
    return false;
}

// The lists.

int BattlePassView::numberOfItems(MyScrollLayer* list)
{
    // A list other than the task list is answered with the number of reward rows.
    return int(list == _task_scroll ? _tasks.size() : _rewards.size());
}

engine::Size BattlePassView::itemSize(MyScrollLayer*)
{
    return engine::Size(750, 170);
}

// Gives the list a row filled for the index, or null when the index is negative or the row cannot
// be built. Both kinds of row go through the same steps: reuse, else create, then fill.
engine::Node* BattlePassView::itemAtIndex(MyScrollLayer* list, int index)
{
    if (index < 0)
        return nullptr;
    const auto at = std::size_t(index);
    if (list == _task_scroll) {
        // With no row to reuse the cast gives null and a new row is loaded from the layout.
        auto* row = dynamic_cast<BPTaskItem*>(list->dequeueItem());
        if (!row)
            row = BPTaskItem::createFromCCB(kTaskRow, nullptr);
        if (!row)
            return nullptr;
        if (at < _tasks.size())
            row->updateWithInfo(_tasks[at]);
        row->setLocalZOrder(index);
        return row;
    }
    auto* row = dynamic_cast<BPRewardItem*>(list->dequeueItem());
    if (!row)
        row = BPRewardItem::createFromCCB(kRewardRow, nullptr);
    if (!row)
        return nullptr;
    if (at < _rewards.size()) {
        row->updateWithData(_rewards[at], _current_level, isClaimed(BP_REWARD_PASS, at), isClaimed(BP_REWARD_AD, at),
            isClaimed(BP_REWARD_FREE, at));
        // The handlers are set anew on each fill, because they capture the index. A reused row
        // would otherwise claim the reward of the level it showed before.
        for (int kind : { BP_REWARD_PASS, BP_REWARD_AD, BP_REWARD_FREE })
            if (PropItem* cell = row->getCell(kind))
                cell->setClickHandler([this, index, kind](RichButton*) { claimReward(index, kind); });
    }
    // The z order follows the index, so a later row is drawn over the one before it.
    row->setLocalZOrder(index);
    return row;
}

void BattlePassView::onItemClicked(MyScrollLayer* list, int index)
{
    // Reward rows are claimed through the handlers of their cells, so a click on the row itself
    // counts just in the task list.
    if (list != _task_scroll || index < 0 || std::size_t(index) >= _tasks.size())
        return;
    const BPTaskInfo& info = _tasks[std::size_t(index)];
    if (info.finished && !info.claimed)
        claimTask(info.id);
}

void BattlePassView::onScrollTouchDown(MyScrollLayer* list, int index, const engine::Vec2&)
{
    panels::pressRow(list, index);
}

void BattlePassView::onScrollTouchMove(MyScrollLayer* list, const engine::Vec2&)
{
    panels::moveRow(list);
}

void BattlePassView::onScrollTouchUp(MyScrollLayer* list, int index, const engine::Vec2&)
{
    panels::releaseRow(list, index);
}

void BattlePassView::reloadKeepingOffset(MyScrollLayer* list)
{
    if (!list)
        return;
    // Read before the reload and put back after it, so the player stays at the same place in the
    // list after a claim.
    const engine::Vec2 offset = list->getOffset();
    list->reload(false);
    list->setOffset(offset);
}

// Claims.

void BattlePassView::claimReward(int row, int kind)
{
    // The row index was captured when the cell was filled, so it is checked against the present
    // size of the ladder.
    if (row < 0 || std::size_t(row) >= _rewards.size())
        return;
    const BPRewardInfo& info = _rewards[std::size_t(row)];
    if (_current_level < info.level)
        return;
    const GameAsset& asset = kind == BP_REWARD_PASS ? info.pass : (kind == BP_REWARD_AD ? info.ad : info.free);
    // The fit is checked before the request, so a full bag shows its code and no ad is played for
    // a reward that cannot be taken.
    const int fits = checkGift({ asset });
    if (fits != 0) {
        panels::showCode(fits);
        return;
    }
    if (!panels::checkNetwork())
        return;
    const int score = passScore();
    const int level = info.level;
    // Pass and free rewards are asked for at once; an ad reward is asked for from the callback of
    // the ad. In both cases the claim strings stay as they are until the reply arrives.
    if (kind != BP_REWARD_AD) {
        GameSession::singleton()->sendBPRewardGet(score, kind, level);
        return;
    }
    // The ad may end after the screen has closed: the reward is the server's and is asked for all
    // the same, and the callback holds nothing of the screen.
    if (!GamePlugin::singleton()->showInterstitial(
            [score, level] { GameSession::singleton()->sendBPRewardGet(score, BP_REWARD_AD, level); }))
        panels::showCode(kNoAdCode);
}

// Claims one task through the controller, where 0 means success; another result is shown as a code
// and changes nothing on the screen. On success the rows and the level are worked out again before
// the lists are redrawn.
bool BattlePassView::claimTask(unsigned id)
{
    const int result = GameController::singleton()->feedbackBPTaskReward(id);
    if (result != 0) {
        panels::showCode(result);
        return false;
    }
    // Kept before updateBattlePass overwrites it. If the task's score lifts the pass from level 2
    // to 3, the comparison below sees 3 > 2.
    const int oldLevel = _current_level;
    updateTaskInfo();
    updateBattlePass();
    if (_current_level > oldLevel) {
        // The reward rows depend on the level and not on the score, so they are redrawn just when
        // the level has risen.
        reloadKeepingOffset(_reward_scroll);
        if (_level_fx)
            _level_fx->runAnimationCover("levelup");
    }
    reloadKeepingOffset(_task_scroll);
    return true;
}

// Claims what the checked tab shows. On the task tab each finished task is claimed in turn, with a
// redraw after each; otherwise the reached rewards are asked of the server in one request.
void BattlePassView::batchClaim()
{
    RadioButton* tab = _tabs ? _tabs->getCheckedButton() : nullptr;
    if (tab && tab == _task_button) {
        bool claimed = false;
        BattlePass* pass = GameController::singleton()->getBattlePass();
        if (pass) {
            // The walk goes over the current tasks as they stood before the first claim.
            pass->forEachCurrentTask([this, &claimed](BPDailyTask* task) {
                if (task->isFinished() && task->getState() == 0 && task->getTemplate())
                    claimed = claimTask(task->getTemplate()->getID()) || claimed;
                return true;
            });
        }
        if (!claimed)
            panels::showCode(kNothingClaimedCode);
        return;
    }
    const int score = passScore();
    std::vector<GameAsset> gifts;
    // Gathers the open free and pass rewards of the reached rows. Ad rewards are left out, since
    // each of them is claimed through its own ad.
    for (std::size_t i = 0; i < _rewards.size(); ++i) {
        if (_rewards[i].score > score)
            continue;
        if (!isClaimed(BP_REWARD_FREE, i))
            gifts.push_back(_rewards[i].free);
        if (!isClaimed(BP_REWARD_PASS, i))
            gifts.push_back(_rewards[i].pass);
    }
    // The gifts are checked together, because each could fit alone and yet not all at once. If
    // they do not fit, nothing is sent.
    const int fits = checkGift(gifts);
    if (fits != 0) {
        panels::showCode(fits);
        return;
    }
    if (panels::checkNetwork())
        GameSession::singleton()->sendBPRewardBatchGet(score);
}

// Replies.

void BattlePassView::msg_S_BP_REWARD_GET(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const RecordReader reply(dict, "battle pass claim", kClaimKeys);
    // Other answers are shown by the controller's own handler of the reply.
    if (reply.intValue("r") != 0)
        return;
    const int kind = reply.intValue("tp");
    // The kind selects which claim string is replaced, and states() would take an unknown number
    // for the free one. So a value outside the key's range, or below the pass kind, is logged and
    // dropped.
    if (!reply.withinRange("tp") || kind < BP_REWARD_PASS) {
        OutputString(OUTPUT_ERROR, 8, "battle pass claim: no reward kind %d", kind);
        return;
    }
    // "step" carries the whole new string of this kind, one character for each row, and not just
    // the row that was claimed.
    states(kind) = reply.textValue("step");
    // The rows read the claim strings while they are filled, so the reload has to follow the
    // assignment.
    reloadKeepingOffset(_reward_scroll);
    if (_reward_button)
        _reward_button->setNewsVisible(hasReward());
}

void BattlePassView::msg_S_BP_REWARD_BATCH_GET(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const RecordReader reply(dict, "battle pass claims", kClaimKeys);
    if (reply.intValue("r") != 0)
        return;
    // The batch covers the pass and free kinds, so two strings are replaced and the ad string
    // keeps its value.
    _pass_states = reply.textValue("pst");
    _free_states = reply.textValue("fst");
    reloadKeepingOffset(_reward_scroll);
    if (_reward_button)
        _reward_button->setNewsVisible(hasReward());
}

void BattlePassView::msg_C_COMMON_BACK(unsigned, engine::Ref*)
{
    // Closes just when this screen is the one to take the back key at panel level.
    if (store_panel::takeBack(this, store_panel::kPanelLevel))
        close();
}
