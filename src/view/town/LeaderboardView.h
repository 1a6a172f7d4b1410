// The server's two ranking lists (tab 0 and tab 1, the endless-mode ranking), ten ranks a page:
// a page is fetched the first time it is shown and kept for the view's life. A row's tap asks for
// that player's details, shown in LeaderboardDetail with the player's hero model dressed in their
// equipment; tab 1's reward button opens the endless-mode rank rewards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/sprite.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"

class HeroNode;

struct LeaderData {
    unsigned roleID = 0;
    int mode = 0;
    std::string rank;
    std::string name;
    std::string score;
    int64_t loadedTime = 0;
};

class LeaderboardCell : public ViewNode
{
public:
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void updateWithData(const LeaderData& row);

    unsigned getRoleID() const { return _role_id; }

private:
    unsigned _role_id = 0;
    engine::Label* _rank_label = nullptr;
    engine::Label* _name_label = nullptr;
    engine::Label* _score_label = nullptr;
    engine::Sprite* _endless_icon = nullptr;
};

class LeaderboardDetail : public ViewNode
{
public:
    static LeaderboardDetail* createFromCCB(const std::string& file, engine::Ref* owner);

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void open() override;
    void close() override;

    virtual void msg_C_POPUP_BACK(unsigned msg, engine::Ref* payload);
    void updateWithData(engine::Ref* reply);

    HeroNode* getHeroNode() const { return _hero_node; }
    // The nine equipment ids and the seven body values the model was dressed with.
    const std::vector<unsigned>& getEquipments() const { return _equipments; }
    const std::vector<int>& getBody() const { return _body; }

private:
    HeroNode* _hero_node = nullptr;
    engine::Node* _hero_root = nullptr;
    engine::Label* _name_label = nullptr;
    engine::Label* _level_label = nullptr;
    engine::Label* _score_label = nullptr;
    engine::Label* _gold_label = nullptr;
    engine::Label* _floor_label = nullptr;
    std::vector<unsigned> _equipments;
    std::vector<int> _body;
    bool _blurred = false;
};

class LeaderboardView : public ViewNode
{
public:
    static constexpr int TAB_COUNT = 2;
    static constexpr int kPageSize = 10;
    // The most ranks a list keeps; a larger total from the server is cut to it.
    static constexpr int kRankBound = 1000;

    LeaderboardView();
    ~LeaderboardView() override;

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;

    virtual void msg_S_LEADERBOARD(unsigned msg, engine::Ref* payload);
    virtual void msg_S_LEADER_DETAIL(unsigned msg, engine::Ref* payload);
    virtual void msg_S_EL_REWARD_INFO(unsigned msg, engine::Ref* payload);
    virtual void msg_C_COMMON_BACK(unsigned msg, engine::Ref* payload);

    void downloadContent(int tab, int page);
    void updatePageContent(int tab, int page);
    void onTabTapped(int tab);
    void onPageTapped(int step);

    int getTab() const { return _tab; }
    int getPage() const { return _page; }
    const std::vector<LeaderData>& getList(int tab) const { return _lists[tab == 0 ? 0 : 1]; }

private:
    int _tab = 1;
    int _page = 0;
    engine::Label* _page_label = nullptr;
    RichButton* _close_button = nullptr;
    RichButton* _left_button = nullptr;
    RichButton* _right_button = nullptr;
    RichButton* _reward_button = nullptr;
    engine::Node* _flags[3] = { nullptr, nullptr, nullptr };
    engine::Node* _empty_root = nullptr;
    RadioButton* _tab_buttons[TAB_COUNT] = { nullptr, nullptr };
    RadioGroup* _radio_group = nullptr;
    LeaderboardCell* _cells[kPageSize] = {};
    std::vector<LeaderData> _lists[TAB_COUNT];
};
