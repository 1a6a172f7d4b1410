// The battle pass: a season ladder of levels reached by battle-pass score, each level offering a
// pass reward, an ad reward (after a rewarded ad) and a free reward, and the pass's task queues whose
// claims raise the score. The screen has two tabs, the level rows and the task rows. The levels,
// their rewards and which were claimed come from the server's reply that opens the screen; claiming
// a reward asks the server, claiming a task is the controller's local rule. Every opening starts
// from a fresh reply: nothing is kept between openings.
#pragma once

#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/sprite.h"
#include "mylib/component/EffectNode.h"
#include "mylib/component/MyScrollView.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"
#include "src/model/player/GameAsset.h"

class PropItem;

// The claim kinds of a level's rewards, also the tags of a row's cells.
enum BPRewardKind : int {
    BP_REWARD_PASS = 1,
    BP_REWARD_AD = 2,
    BP_REWARD_FREE = 3,
};

// One level row, in the order of the server's list.
struct BPRewardInfo {
    int level = 0;
    int score = 0;
    GameAsset pass;
    GameAsset ad;
    GameAsset free;
};

// The current task of one queue of the pass.
struct BPTaskInfo {
    unsigned id = 0;
    std::string title;
    int score = 0;
    int progress = 0;
    int requirement = 0;
    bool more = false;
    bool finished = false;
    bool claimed = false;
};

class BPRewardItem : public ViewNode
{
public:
    static BPRewardItem* createFromCCB(const std::string& file, engine::Ref* owner);

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override;
    void updateWithData(const BPRewardInfo& info, int currentLevel, bool passClaimed, bool adClaimed, bool freeClaimed);

    // The cell of a claim kind; null for another kind.
    PropItem* getCell(int kind) const;

private:
    EffectNode* _eff_root = nullptr;
    engine::Label* _level_label = nullptr;
    PropItem* _pay_reward = nullptr;
    PropItem* _ad_reward = nullptr;
    PropItem* _free_reward = nullptr;
    engine::Node* _pay_hint = nullptr;
};

class BPTaskItem : public ViewNode
{
public:
    static BPTaskItem* createFromCCB(const std::string& file, engine::Ref* owner);

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void updateWithInfo(const BPTaskInfo& info);

private:
    EffectNode* _eff_root = nullptr;
    engine::Node* _hint_node = nullptr;
    engine::Node* _progress_bar = nullptr;
    engine::Label* _title_label = nullptr;
    engine::Label* _score_label = nullptr;
    engine::Label* _progress_label = nullptr;
    engine::Node* _loop_root = nullptr;
};

class BattlePassView : public ViewNode, public MyScrollDataSource, public MyScrollDelegate
{
public:
    // The most level rows a reply is read with.
    static constexpr int kMaxLevels = 200;

    static BattlePassView* createFromCCB(const std::string& file, engine::Ref* owner);
    ~BattlePassView() override;

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override;
    void onEnter() override;
    void onExit() override;

    void updateWithData(engine::Ref* dict);
    void updateTaskInfo();
    void updateBattlePass();
    bool hasReward() const;
    int calScoreLevel(int score, int* next) const;

    int numberOfItems(MyScrollLayer* list) override;
    engine::Size itemSize(MyScrollLayer* list) override;
    engine::Node* itemAtIndex(MyScrollLayer* list, int index) override;
    void onItemClicked(MyScrollLayer* list, int index) override;
    void onScrollTouchDown(MyScrollLayer* list, int index, const engine::Vec2& point) override;
    void onScrollTouchMove(MyScrollLayer* list, const engine::Vec2& point) override;
    void onScrollTouchUp(MyScrollLayer* list, int index, const engine::Vec2& point) override;

    virtual void msg_S_BP_REWARD_GET(unsigned msg, engine::Ref* payload);
    virtual void msg_S_BP_REWARD_BATCH_GET(unsigned msg, engine::Ref* payload);
    virtual void msg_C_COMMON_BACK(unsigned msg, engine::Ref* payload);

    const std::vector<BPRewardInfo>& getRewards() const { return _rewards; }
    const std::vector<BPTaskInfo>& getTasks() const { return _tasks; }
    // The claim state of a row and kind; a row outside the state text counts as claimed.
    bool isClaimed(int kind, std::size_t row) const;
    int getCurrentLevel() const { return _current_level; }
    MyScrollLayer* getRewardList() const { return _reward_scroll; }
    MyScrollLayer* getTaskList() const { return _task_scroll; }

private:
    static int passScore();
    std::string& states(int kind);
    const std::string& states(int kind) const;
    void claimReward(int row, int kind);
    // A task claimed through the controller; true on success, with the screen redrawn.
    bool claimTask(unsigned id);
    void batchClaim();
    void reloadKeepingOffset(MyScrollLayer* list);
    void showTab(bool rewards);

    std::vector<BPRewardInfo> _rewards;
    std::vector<BPTaskInfo> _tasks;
    std::string _pass_states;
    std::string _ad_states;
    std::string _free_states;
    int _current_level = 0;
    RadioGroup* _tabs = nullptr;

    RichButton* _close_button = nullptr;
    RadioButton* _reward_button = nullptr;
    RadioButton* _task_button = nullptr;
    RichButton* _info_button = nullptr;
    engine::Node* _paid_root = nullptr;
    engine::Node* _reward_head = nullptr;
    engine::Node* _score_bar = nullptr;
    engine::Label* _score_label = nullptr;
    engine::Label* _level_label = nullptr;
    engine::Sprite* _level_icon = nullptr;
    ViewNode* _level_fx = nullptr;
    RichButton* _batch_button = nullptr;
    MyScrollLayer* _reward_scroll = nullptr;
    MyScrollLayer* _task_scroll = nullptr;
    engine::Sprite* _title_sprite = nullptr;
};
