// The two wheels of fortune of the camp's roulette station. The diamond roulette holds up to eight
// prizes with the server's weights: the first draw is free and decided here, every further one
// costs diamonds (more with each draw of the day) and needs the server's consent. The ticket
// roulette holds eight prizes that are each won once per roulette id, paid with ticket items; the
// server's consent carries the weights. Both draw the prize here by weight and turn the wheel so
// that the pointer ends on the prize's sector.
//
// A draw is settled the moment it is decided: the prize goes to the player and the save is
// written before the wheel starts, so a panel closed (or a game killed) while the wheel turns
// keeps the prize the server has counted. The turning wheel only presents it; closing the panel
// during the turn ends the presentation at once.
#pragma once

#include <string>
#include <vector>

#include "mylib/component/RichButton.h"
#include "mylib/component/RichLabel.h"
#include "src/model/player/GameAsset.h"
#include "src/view/store/StorePanel.h"

class PopupDialog;
class PropItem;

// What both wheels share: the members of their layouts, the prize cells with their name bubble,
// the draw by weight, the turn of the wheel and the back key. While a draw waits for the server's
// consent the wheel stays open (its close button and the back key wait), so that the draw the
// server counted is turned; the request's failure lets it go.
class RouletteWheel : public store_panel::BlurredPopup
{
public:
    static constexpr int kSectors = 8;
    // The wait veil's bit while the wheel turns.
    static constexpr unsigned kSpinVeilBit = 0x4000;
    // The greatest weight read for a prize: eight of them stay far inside the int range.
    static constexpr int kMaxWeight = 1000000;

    // A prize record: the asset and its weight.
    struct ItemInfo {
        GameAsset asset;
        int weight = 0;
    };

    // The prize index a roll in 0..total-1 lands on: the first whose running sum of weights is
    // above it (0 when none is).
    static int prizeForRoll(const std::vector<ItemInfo>& prizes, uint32_t roll);
    // The wheel's turn, in degrees, that ends with the pointer on the sector of the prize.
    static float turnDegrees(int index, float currentRotation, int turns, int jitter);

    void onEnter() override;
    void onExit() override;
    void close() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;

    virtual void msg_C_POPUP_BACK(unsigned msg, engine::Ref* payload);
    virtual void msg_C_REQUEST_FAILED(unsigned msg, engine::Ref* payload);

    RichButton* getOkButton() const { return _ok_button; }
    RichLabel* getCostLabel() const { return _cost_label; }
    engine::Node* getRotateNode() const { return _rotate_node; }
    PropItem* getItemCell(int i) const { return i >= 0 && i < kSectors ? _items[i] : nullptr; }
    engine::Node* getMark(int i) const { return i >= 0 && i < kSectors ? _marks[i] : nullptr; }
    engine::Node* getLockNode(int i) const { return i >= 0 && i < kSectors ? _locks[i] : nullptr; }
    PopupDialog* getBubble() const { return _bubble; }
    const std::vector<ItemInfo>& getPrizes() const { return _prizes; }
    // The sector of the last draw; -1 before any.
    int getPrizeIndex() const { return _prize_index; }
    bool isSpinning() const { return _spinning; }

protected:
    // The draw button's command.
    virtual void onDraw() = 0;
    // Gives the prize of the sector to the player (the model only; messages come at the end).
    virtual void givePrize(int index) = 0;
    // The panel's redraw once a draw is over (cost or tips line).
    virtual void afterDraw() = 0;

    // Prize records from the reply's list, the first eight (weights clamped to 0..kMaxWeight), each
    // shown in its cell; the weight key differs between the wheels. Won prizes weigh 0 when asked.
    void readPrizes(engine::Array* list, const char* weightKey, bool wonWeighNothing);
    int totalWeight() const;
    // Draws the prize by weight, settles it and turns the wheel; false (nothing done) when every
    // prize weighs 0.
    bool startSpin();
    // Shows the lock of each won prize of the ticket roulette.
    void showLocks();
    void setDrawEnabled(bool on);
    // Notes that the request of the reply named `reply` was sent: the wheel waits for it.
    void awaitConsent(const char* reply) { _awaited = reply; }
    // The awaited reply came.
    void consentCame() { _awaited.clear(); }

    std::vector<ItemInfo> _prizes;

private:
    // The end of the presentation: the veil off, the mark, the change messages, the pop-up (when
    // the panel is still shown) and the panel's redraw. Runs once per draw.
    void finishSpin(bool popup);
    void onCellEvent(RichButton* cell, int event);

    RichButton* _close_button = nullptr;
    RichButton* _ok_button = nullptr;
    RichLabel* _cost_label = nullptr;
    engine::Node* _rotate_node = nullptr;
    PropItem* _items[kSectors] = {};
    engine::Node* _marks[kSectors] = {};
    engine::Node* _locks[kSectors] = {};
    PopupDialog* _bubble = nullptr;
    int _prize_index = -1;
    bool _spinning = false;
    // The reply a sent draw waits for; empty when none does.
    std::string _awaited;
};

// The diamond roulette ("ccb/ui/reward-backup").
class RouletteView : public RouletteWheel
{
public:
    // The draws of a day past which the draw is refused here.
    static constexpr int kMostDraws = 99999999;

    static RouletteView* createFromCCB(const std::string& file, engine::Ref* owner);

    void onEnter() override;
    // Fills the panel from the server's "S_ROULETTE_INFO" reply.
    void updateWithData(engine::Ref* dict);
    void updateCost(int drawsDone);
    void startReward();
    virtual void msg_S_ROULETTE_REWARD(unsigned msg, engine::Ref* payload);

    int getDrawsDone() const { return _draws_done; }

protected:
    void onDraw() override;
    void givePrize(int index) override;
    void afterDraw() override;

private:
    int _draws_done = 0;
};

// The ticket roulette ("ccb/ui/reward").
class NewRouletteView : public RouletteWheel
{
public:
    // The ticket item a draw is paid with.
    static constexpr unsigned kTicketID = 610007;

    static NewRouletteView* createFromCCB(const std::string& file, engine::Ref* owner);

    void onEnter() override;
    // Fills the panel from the server's "S_NEW_ROULETTE_INFO" reply.
    void updateWithData(engine::Ref* dict);
    void updateTips();
    void updateLocks();
    void startReward(const std::vector<ItemInfo>& prizes);
    virtual void msg_S_NEW_ROULETTE_REWARD(unsigned msg, engine::Ref* payload);

    const std::vector<int>& getCosts() const { return _costs; }
    int64_t getEndTime() const { return _end_time; }

protected:
    void onDraw() override;
    void givePrize(int index) override;
    void afterDraw() override;

private:
    // The tickets of the draw made with `won` prizes already won (0 past the table).
    int costFor(int won) const;
    // Reads "rs", a JSON text of the prize array; false when it is no array.
    bool readPrizeText(const std::string& text);

    std::vector<int> _costs;
    int64_t _end_time = 0;
};
