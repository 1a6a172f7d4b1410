/*
 * Runs two prize wheels, one paid with diamonds and one with tickets, on a shared base that binds
 * the layout, draws a sector, turns the wheel and shows the prize. onDraw checks that a draw is
 * possible and, except for the free diamond draw, asks the server; the reply's handler takes the
 * price and starts the spin. startSpin picks the sector by weight, gives the prize and saves
 * before the animation begins, so finishSpin only has to present the result. The wheels share
 * _prizes, whose positions are the sector numbers, with _spinning and _awaited barring a second
 * draw or a close at the wrong moment.
 */
#include "src/view/events/RouletteView.h"

#include <climits>
#include <cmath>

#include "engine/actions.h"
#include "engine/seams.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/localtime.h"
#include "mylib/common/numeric.h"
#include "mylib/common/output.h"
#include "mylib/component/AudioMgr.h"
#include "mylib/component/Veil.h"
#include "src/control/GameSession.h"
#include "src/control/ResMgr.h"
#include "src/model/player/BattlePass.h"
#include "src/model/player/Item.h"
#include "src/model/world/Entity.h"
#include "src/model/world/RecordKeys.h"
#include "src/platform/GameStat.h"
#include "src/view/frame/CongratulationView.h"
#include "src/view/town/DialogView.h"
#include "src/view/items/PropItem.h"
#include "src/view/frame/PanelSupport.h"
#include "src/view/frame/ViewMessages.h"

using namespace store_panel;

namespace
{

const char* const kSpinSound = "media/sound/ui-014";
const char* const kStopSound = "media/sound/ui-015";
const char* const kTooManyDraws = "今天抽奖次数过多，请明天再试";
constexpr float kSecondsPerTurn = 0.5f;
constexpr float kEaseRate = 2.0f;
constexpr float kSpinVeilSeconds = 60.0f;
constexpr int kBubbleZ = 60;
constexpr float kBubbleRise = 80.0f;
constexpr float kTicketTextScale = 0.4f;
// The longest prize text of the ticket roulette read.
constexpr std::size_t kMaxPrizeText = 16384;
constexpr double kUintMax = 4294967295.0;
constexpr double kMostCount = 99999999.0;

const RecordKey kResultKeys[] = {
    { "r", RecordKind::INT, INT_MIN, INT_MAX, 0 },
};
// The diamond roulette's content and the consent to a paid draw.
const RecordKey kDiamondKeys[] = {
    { "cnt", RecordKind::INT, 0, kMostCount, 0 },
    { "lst", RecordKind::ARRAY, 0, RouletteWheel::kSectors, 0 },
};
// The ticket roulette's content and the consent to a draw.
const RecordKey kTicketKeys[] = {
    { "id", RecordKind::INT, 0, kUintMax, 0 },
    { "rs", RecordKind::TEXT, 0, kMaxPrizeText, 0 },
    { "cs", RecordKind::ARRAY, 0, RouletteWheel::kSectors, 0 },
    { "et", RecordKind::INT, 0, 4102444800.0, 0 },
    { "c", RecordKind::INT, 0, kMostCount, 0 },
};
// One prize; the weight is "prob" on the diamond wheel and "p" on the ticket wheel. A type or count
// out of range refuses the prize (an empty asset): a negative count would take from the player.
const RecordKey kPrizeKeys[] = {
    { "t", RecordKind::INT, ASSET_NONE, ASSET_ITEM, ASSET_NONE },
    { "id", RecordKind::INT, 0, kUintMax, 0 },
    { "n", RecordKind::INT, 0, kMostCount, 0 },
    { "prob", RecordKind::INT, 0, RouletteWheel::kMaxWeight, 0 },
    { "p", RecordKind::INT, 0, RouletteWheel::kMaxWeight, 0 },
};

MyPlayer* me()
{
    return GameController::singleton()->getMyPlayer();
}

void playSound(const char* path)
{
    AudioMgr::singleton()->playSound(path);
}

void setVeil(bool on)
{
    Veil::singleton()->setEnabled(on, RouletteWheel::kSpinVeilBit, kSpinVeilSeconds, false);
}

// The reply as a dictionary whose "r" is 0; a refusal shows its code, a missing one logs "dict".
engine::Dictionary* consent(engine::Ref* payload, const char* what)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN(dict, nullptr);
    if (const int r = RecordReader(dict, what, kResultKeys).intValue("r")) {
        showCode(r);
        return nullptr;
    }
    return dict;
}

// "<prefix><i>" for i in 0..kSectors-1: the index, or -1.
int sectorOf(const std::string& name, const char* prefix)
{
    // The rest of the name must be exactly one digit below kSectors: "item_3" gives 3, while
    // "item_", "item_12" and "item_x" give -1, so a caller can go on to try another prefix.
    const std::string p(prefix);
    if (name.size() <= p.size() || name.compare(0, p.size(), p) != 0)
        return -1;
    const std::string rest = name.substr(p.size());
    if (rest.size() != 1 || rest[0] < '0' || rest[0] >= '0' + RouletteWheel::kSectors)
        return -1;
    return rest[0] - '0';
}

} // namespace

// The shared wheel.

int RouletteWheel::prizeForRoll(const std::vector<ItemInfo>& prizes, uint32_t roll)
{
    // Walks the running sum and takes the first sector whose sum exceeds the roll. With weights
    // 10, 0, 30 a roll of 9 gives 0 and a roll of 10 gives 2, since a sector without weight adds
    // nothing. Negative weights count as 0, a roll beyond the sum gives 0, and the 64-bit sum
    // keeps large weights from overflowing.
    int64_t sum = 0;
    for (std::size_t i = 0; i < prizes.size() && i < std::size_t(kSectors); ++i) {
        sum += std::max(prizes[i].weight, 0);
        if (sum > int64_t(roll))
            return int(i);
    }
    return 0;
}

float RouletteWheel::turnDegrees(int index, float currentRotation, int turns, int jitter)
{
    // The rotation taken down to its turn, integer parts truncated toward zero.
    const float a0 = currentRotation - 360.0f * std::trunc(std::trunc(currentRotation) / 360.0f);
    // The present rotation is subtracted so that the wheel stops at the same angle wherever it
    // stood. For index 2, rotation 750.5, 6 turns and jitter 5, a0 is 30.5 and the result is -90 +
    // 337.5 + 2160 - 30.5 + 5 = 2382; the wheel ends at 3132.5, which is 252.5 within its turn, or
    // 337.5 - 90 + 5.
    return -45.0f * float(index) + 337.5f + 360.0f * float(turns) - a0 + float(jitter);
}

bool RouletteWheel::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    // Only names addressed to this panel are bound here; other targets, and names that match
    // nothing below, go to the base class.
    if (target != this)
        return BlurredPopup::onAssignMember(target, name, node);
    struct Button {
        const char* name;
        RichButton** field;
    };
    for (const Button& b : { Button { "close_button", &_close_button }, Button { "ok_button", &_ok_button } }) {
        if (name == b.name) {
            *b.field = dynamic_cast<RichButton*>(node);
            ENGINE_ASSERT(*b.field, b.name);
            return true;
        }
    }
    if (name == "cost_label") {
        _cost_label = dynamic_cast<RichLabel*>(node);
        ENGINE_ASSERT(_cost_label, "cost_label");
        return true;
    }
    if (name == "rotate_node") {
        _rotate_node = node;
        ENGINE_ASSERT(node, "rotate_node");
        return true;
    }
    // A numbered name whose number is out of range does not match and falls through to the base
    // class, so the arrays are never indexed past kSectors.
    if (int i = sectorOf(name, "item_"); i >= 0) {
        _items[i] = dynamic_cast<PropItem*>(node);
        ENGINE_ASSERT(_items[i], "item_%d");
        return true;
    }
    struct Nodes {
        const char* prefix;
        engine::Node** fields;
    };
    for (const Nodes& n : { Nodes { "mark_", _marks }, Nodes { "lock_node_", _locks } }) {
        if (int i = sectorOf(name, n.prefix); i >= 0) {
            n.fields[i] = node;
            ENGINE_ASSERT(node, n.prefix);
            return true;
        }
    }
    return BlurredPopup::onAssignMember(target, name, node);
}

engine::ControlHandler RouletteWheel::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    // The window's shield answers a tap beside the panel with its shake.
    if (target == this && name == "onShakeEvent")
        return [this](engine::Ref*, engine::Control::EventType) { runAnimation("shake"); };
    return BlurredPopup::onResolveControlSelector(target, name);
}

void RouletteWheel::layout()
{
    BlurredPopup::layout();
    if (_close_button)
        _close_button->setClickHandler([this](RichButton*) {
            // The handler of the server's consent takes the price and gives the prize, so the
            // panel must still be there when the answer comes.
            if (_awaited.empty())
                close();
        });
    if (_ok_button)
        _ok_button->setClickHandler([this](RichButton*) { onDraw(); });
    for (int i = 0; i < kSectors; ++i) {
        if (_items[i]) {
            // The tag carries the sector number to onCellEvent, which uses it as the index into
            // _prizes.
            _items[i]->setTag(i);
            _items[i]->setHandler([this](RichButton* cell, int event) {
                onCellEvent(cell, event);
                return 0;
            });
        }
        if (_marks[i])
            _marks[i]->setVisible(false);
        if (_locks[i])
            _locks[i]->setVisible(false);
    }
}

void RouletteWheel::onEnter()
{
    BlurredPopup::onEnter();
    static const ViewMessage kHandlers[] = {
        { "C_REQUEST_FAILED", msg_selector(RouletteWheel::msg_C_REQUEST_FAILED) },
    };
    addViewMessages(this, kHandlers);
    // The bubble hangs on the panel layer, not under this view, so it does not leave with the
    // wheel: onExit removes it and clears the pointer, and the next entry makes a new one.
    if (!_bubble) {
        _bubble = PopupDialog::createFromCCB("ccb/ui/tips-2-1", nullptr);
        if (_bubble) {
            _bubble->setVisible(false);
            GameView::singleton()->addSubView(_bubble, GAME_LAYER_PANEL, kBubbleZ);
        }
    }
}

void RouletteWheel::onCellEvent(RichButton* cell, int event)
{
    if (!_bubble || !cell)
        return;
    // A release hides the bubble before the sector is looked at, so it goes away even if the prize
    // list has changed since the touch began.
    if (event == BUTTON_TOUCH_UP_INSIDE || event == BUTTON_TOUCH_UP_OUTSIDE || event == BUTTON_TOUCH_CANCEL) {
        _bubble->setVisible(false);
        return;
    }
    if (event != BUTTON_TOUCH_DOWN)
        return;
    const int i = cell->getTag();
    // Just prizes of type ASSET_ITEM have a template to take a name from; other assets and sectors
    // without a prize show no bubble.
    if (i < 0 || i >= int(_prizes.size()) || _prizes[i].asset.type != ASSET_ITEM)
        return;
    auto* temp = EntityMgr::singleton()->getTemplate<ItemTemplate>(_prizes[i].asset.id);
    if (!temp)
        return;
    const engine::Size& size = cell->getContentSize();
    const engine::Vec2 centre = cell->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    // The cell and the bubble have different parents, so the cell's centre goes through world
    // coordinates into the space of the bubble's parent before it is raised by kBubbleRise.
    _bubble->setPosition(_bubble->getParent() ? _bubble->getParent()->convertToNodeSpace(centre) : centre);
    _bubble->setPositionY(_bubble->getPositionY() + kBubbleRise);
    _bubble->show(temp->getBasicName(), 0);
}

// Rebuilds _prizes from the list, at most kSectors entries; a null list leaves it empty. With
// wonWeighNothing set, sectors the player has already won keep their picture but get weight 0, so
// they cannot be drawn again.
void RouletteWheel::readPrizes(engine::Array* list, const char* weightKey, bool wonWeighNothing)
{
    _prizes.clear();
    MyPlayer* p = me();
    const std::size_t count = list ? std::min<std::size_t>(list->count(), kSectors) : 0;
    for (std::size_t i = 0; i < count; ++i) {
        ItemInfo prize;
        if (auto* entry = dynamic_cast<engine::Dictionary*>(list->objectAtIndex(i))) {
            RecordReader reader(entry, "roulette prize", kPrizeKeys);
            // A type or count outside its range, or a count of 0, leaves the asset empty, and an
            // empty asset gets weight 0 whatever weight the entry states.
            if (reader.withinRange("t") && reader.withinRange("n") && reader.intValue("n") > 0)
                prize.asset = GameAsset(reader.intValue("t"), reader.uintValue("id"), reader.intValue("n"));
            prize.weight = prize.asset.type == ASSET_NONE ? 0 : reader.intValue(weightKey);
        }
        if (wonWeighNothing && p && p->isGetRouletteReward(int(i)))
            prize.weight = 0;
        // Refused entries are added too: a skipped one would shift the later prizes away from
        // their sectors, marks and locks.
        _prizes.push_back(prize);
        if (_items[i])
            _items[i]->updateWithAsset(prize.asset);
    }
}

// Counts the same positive weights that startSpin accepts, so a total above 0 means that startSpin
// will find a sector. The draws test this before they take a price or use up the free spin.
int RouletteWheel::totalWeight() const
{
    int total = 0;
    for (const ItemInfo& prize : _prizes)
        total += std::max(prize.weight, 0);
    return total;
}

void RouletteWheel::setDrawEnabled(bool on)
{
    if (_ok_button)
        _ok_button->setEnabledAutoGray(on);
}

void RouletteWheel::showLocks()
{
    MyPlayer* p = me();
    // Goes over all sectors, not just the listed prizes, so that a lock left from a longer list is
    // hidden again.
    for (int i = 0; i < kSectors; ++i)
        if (_locks[i])
            _locks[i]->setVisible(p && i < int(_prizes.size()) && p->isGetRouletteReward(i));
}

// Returns false, with nothing changed, when no prize has weight. Otherwise the draw is final when
// it returns, and what follows is presentation. Callers must have taken the price and filled
// _prizes first.
bool RouletteWheel::startSpin()
{
    // A wheel whose prizes all weigh nothing has nothing to draw (and no roll to take modulo 0).
    ProbabilitySet<int> sectors;
    // The sector number is stored as the value because weightless sectors are left out: with
    // weights 0, 30, 70 only the values 1 and 2 go in, and the drawn value is still the sector.
    for (std::size_t i = 0; i < _prizes.size(); ++i)
        if (_prizes[i].weight > 0)
            sectors.addData(int(i), _prizes[i].weight);
    if (sectors.empty())
        return false;
    // A turn still running is ended here, before _prize_index is overwritten, so that it marks its
    // own sector; the marks are cleared only after that.
    if (_spinning)
        finishSpin(false);
    for (engine::Node* mark : _marks)
        if (mark)
            mark->setVisible(false);
    _prize_index = sectors.drawValue();
    // The prize is the player's from here on, whatever becomes of the panel.
    givePrize(_prize_index);
    // The price or the free spin was booked before startSpin was called and the prize just now, so
    // this save holds both sides of the draw.
    GameController::singleton()->save();
    _spinning = true;

    playSound(kSpinSound);
    // Six to eight whole turns at half a second each, so 3 to 4 seconds. The jitter lies between
    // -18 and 18 degrees, less than half of a 45-degree sector (22.5), and so cannot carry the
    // wheel into the neighbouring one.
    const int turns = int(engine::arc4random() % 3) + 6;
    const int jitter = int(engine::arc4random() % 37) - 18;
    if (_rotate_node) {
        _rotate_node->stopAllActions();
        const float degrees = turnDegrees(_prize_index, _rotate_node->getRotation(), turns, jitter);
        auto* turn = engine::EaseInOut::create(engine::RotateBy::create(float(turns) * kSecondsPerTurn, degrees), kEaseRate);
        // The callback holds a bare pointer to this view, which is why close and onExit stop the
        // node's actions.
        _rotate_node->runAction(
            engine::Sequence::create(turn, engine::CallFunc::create([this] { finishSpin(true); }), nullptr));
    }
    setVeil(true);
    // Without a node to turn, the draw ends at once. This comes after the veil and _spinning are
    // set, because finishSpin lifts the one and does nothing without the other.
    if (!_rotate_node)
        finishSpin(true);
    return true;
}

// Ends a turn exactly once: the turn's callback, close, onExit and a new startSpin can all call
// it, and the first call clears _spinning. popup is false when the panel is leaving or another
// draw takes over.
void RouletteWheel::finishSpin(bool popup)
{
    if (!_spinning)
        return;
    _spinning = false;
    setVeil(false);
    playSound(kStopSound);
    if (engine::Node* mark = getMark(_prize_index))
        mark->setVisible(true);
    GameController* controller = GameController::singleton();
    // The prize has been in the model since startSpin; these notices go out once the wheel has
    // stopped.
    controller->notifyPlayerAssetChange();
    controller->notifyPackageChange();
    if (popup && _prize_index >= 0 && _prize_index < int(_prizes.size()))
        CongratulationView::singleton()->showWithAsset(_prizes[_prize_index].asset);
    afterDraw();
}

void RouletteWheel::close()
{
    // A close during the turn ends it: the prize was given when the draw was decided.
    if (_rotate_node)
        _rotate_node->stopAllActions();
    // Does what the dropped callback would have done, congratulation included. The later
    // finishSpin in onExit then finds _spinning cleared and does nothing.
    finishSpin(true);
    if (_bubble)
        _bubble->setVisible(false);
    BlurredPopup::close();
}

void RouletteWheel::onExit()
{
    if (_rotate_node)
        _rotate_node->stopAllActions();
    // Matters when the view is removed without close: the veil must still be lifted, but no
    // congratulation is shown.
    finishSpin(false);
    if (_bubble) {
        _bubble->removeFromParent();
        _bubble = nullptr;
    }
    BlurredPopup::onExit();
}

void RouletteWheel::msg_C_POPUP_BACK(unsigned, engine::Ref*)
{
    // While a draw waits for its consent the press is taken and the wheel stays.
    if (takeBack(this, kPopupLevel) && _awaited.empty())
        close();
}

void RouletteWheel::msg_C_REQUEST_FAILED(unsigned, engine::Ref* payload)
{
    // Other requests may fail while the wheel is open; just the failure of the awaited one ends
    // the wait. No price has been taken at that point, so there is nothing to give back.
    if (!_awaited.empty() && panels::isFailedRequest(payload, _awaited.c_str()))
        consentCame();
}

// The diamond roulette.

RouletteView* RouletteView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<RouletteView>(file, owner, "RouletteView");
}

void RouletteView::onEnter()
{
    RouletteWheel::onEnter();
    static const ViewMessage kHandlers[] = {
        { "S_ROULETTE_REWARD", msg_selector(RouletteView::msg_S_ROULETTE_REWARD) },
        { "C_POPUP_BACK", msg_selector(RouletteView::msg_C_POPUP_BACK) },
    };
    addViewMessages(this, kHandlers);
}

void RouletteView::updateWithData(engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    RecordReader reader(dict, "diamond roulette", kDiamondKeys);
    _draws_done = reader.intValue("cnt");
    // The last argument is false because this wheel's prizes can be won again and keep their
    // weight.
    readPrizes(reader.boundedArray("lst"), "prob", false);
    updateCost(_draws_done);
}

// While the free spin is unused the label shows the free text and the button is on. After that the
// price follows from the number of draws done, and too few diamonds turn it red and the button
// grey.
void RouletteView::updateCost(int drawsDone)
{
    MyPlayer* p = me();
    RichLabel* label = getCostLabel();
    if (!p || p->getFreeSpinUsed() == 0) {
        if (label)
            label->setString(text("useful_136"));
        setDrawEnabled(true);
        return;
    }
    const int cost = GameController::getRouletteDiamond(drawsDone);
    const bool short_ = p->getDiamond() < cost;
    if (label)
        label->setString(StringWithFormat(short_ ? "<sp=icon-6-2-1.png><cr=230,65,5>%d" : "<sp=icon-6-2-1.png>%d", cost));
    setDrawEnabled(!short_);
}

void RouletteView::onDraw()
{
    MyPlayer* p = me();
    if (!p || isSpinning())
        return;
    if (_draws_done >= kMostDraws) {
        showNotice(kTooManyDraws);
        return;
    }
    // The first draw is free and needs no server; later ones cost diamonds and wait for consent.
    const bool paid = p->getFreeSpinUsed() != 0;
    if (paid && p->getDiamond() < GameController::getRouletteDiamond(_draws_done))
        return;
    if (p->isPackageFull()) {
        showCode(200);
        return;
    }
    // Tested before the free spin is marked as used or a request is sent, so a wheel without
    // drawable prizes costs the player nothing.
    if (totalWeight() <= 0) {
        showCode(2);
        return;
    }
    if (paid) {
        if (checkNetwork()) {
            // The awaited name is set before sending, so that a failure reported at once is
            // already recognised.
            awaitConsent("S_ROULETTE_REWARD");
            GameSession::singleton()->sendRouletteReward();
        }
        return;
    }
    p->setFreeSpinUsed(1);
    startReward();
}

void RouletteView::startReward()
{
    if (!startSpin())
        showCode(2);
}

// Called by startSpin once for each draw. The battle pass counts free and paid draws alike.
void RouletteView::givePrize(int index)
{
    MyPlayer* p = me();
    if (p && index >= 0 && index < int(_prizes.size()))
        p->addAsset(ASSET_OP_OLD_ROULETTE_REWARD, _prizes[index].asset, false);
    if (BattlePass* pass = GameController::singleton()->getBattlePass())
        pass->onRoulette();
}

void RouletteView::afterDraw()
{
    updateCost(_draws_done);
}

void RouletteView::msg_S_ROULETTE_REWARD(unsigned, engine::Ref* payload)
{
    // Comes before the reply is examined, so that a refusal or an unreadable reply also frees the
    // wheel to close or draw again.
    consentCame();
    engine::Dictionary* dict = consent(payload, "diamond roulette draw");
    MyPlayer* p = me();
    if (!dict || !p)
        return;
    const int drawn = RecordReader(dict, "diamond roulette draw", kDiamondKeys).intValue("cnt");
    const int cost = GameController::getRouletteDiamond(drawn);
    // The reply's "cnt" is the number of draws before this one: with 3, this draw costs the price
    // for 3 done, and 4 is kept for the next label, capped at kMostDraws.
    _draws_done = std::min(drawn + 1, kMostDraws);
    // The balance is tested again because it may have changed since the request was sent.
    if (p->getDiamond() < cost) {
        showCode(102);
        updateCost(_draws_done);
        return;
    }
    if (totalWeight() <= 0) {
        showCode(2);
        return;
    }
    p->addDiamond(ASSET_OP_OLD_ROULETTE, -cost);
    GameController::singleton()->notifyPlayerAssetChange();
    startReward();
}

// The ticket roulette.

NewRouletteView* NewRouletteView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<NewRouletteView>(file, owner, "NewRouletteView");
}

void NewRouletteView::onEnter()
{
    RouletteWheel::onEnter();
    static const ViewMessage kHandlers[] = {
        { "S_NEW_ROULETTE_REWARD", msg_selector(NewRouletteView::msg_S_NEW_ROULETTE_REWARD) },
        { "C_POPUP_BACK", msg_selector(NewRouletteView::msg_C_POPUP_BACK) },
    };
    addViewMessages(this, kHandlers);
}

// The ticket wheel's prizes arrive as JSON text inside the reply. Returns false, with _prizes
// empty, when the text is empty or does not parse to an array.
bool NewRouletteView::readPrizeText(const std::string& text)
{
    if (text.empty()) {
        _prizes.clear();
        return false;
    }
    JsonObject parser;
    engine::Ref* parsed = parser.parseJsonAsObject(text.c_str(), int(text.size()));
    auto* list = dynamic_cast<engine::Array*>(parsed);
    readPrizes(list, "p", true);
    // The parsed tree is released only after readPrizes has copied what it needs; from here on
    // list is only compared with null.
    engine::safeRelease(parsed);
    return list != nullptr;
}

void NewRouletteView::updateWithData(engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    RecordReader reader(dict, "ticket roulette", kTicketKeys);
    // Set before the prizes are read, because readPrizes asks the player which sectors are already
    // won.
    if (MyPlayer* p = me())
        p->updateRouletteID(reader.uintValue("id"));
    readPrizeText(reader.textValue("rs"));
    _costs.clear();
    if (engine::Array* costs = reader.boundedArray("cs"))
        for (std::size_t i = 0; i < costs->count(); ++i)
            _costs.push_back(int(RecordElementInt(costs->objectAtIndex(i), "ticket roulette cs", 0, kMostCount, 0)));
    _end_time = reader.int64Value("et");
    updateLocks();
    updateTips();
}

void NewRouletteView::updateLocks()
{
    showLocks();
}

// The price depends on how many prizes are won: with costs 1, 2, 5 and one prize won it is 2. A
// count outside the list gives 0. This is for the label and the check before the request; the
// tickets taken follow the reply's "c".
int NewRouletteView::costFor(int won) const
{
    return won >= 0 && won < int(_costs.size()) ? _costs[won] : 0;
}

void NewRouletteView::updateTips()
{
    MyPlayer* p = me();
    const int won = p ? p->getRouletteRewardCount() : 0;
    std::string first;
    // With all sectors won there is no price to show, so a notice takes its place and the button
    // stays off.
    if (won >= kSectors) {
        first = NewLocalStringMgr::singleton()->getStringWithCode(139);
        setDrawEnabled(false);
    } else {
        const int cost = costFor(won);
        first = ResMgr::getAssetString(GameAsset(ASSET_ITEM, kTicketID, cost), kTicketTextScale);
        const bool short_ = !p || p->findItemCountWithID(kTicketID) < cost;
        if (short_)
            first = "<cr=230,65,5>" + first + "<cr=def>";
        setDrawEnabled(!short_);
    }
    // An end time of 0 leaves the second line empty.
    const std::string second
        = _end_time > 0 ? fillText(text("iap_time"), { LocalTime::singleton()->getTimeString(_end_time) }) : "";
    if (RichLabel* label = getCostLabel())
        label->setString(first + "\n" + second);
}

void NewRouletteView::afterDraw()
{
    updateLocks();
    updateTips();
}

void NewRouletteView::onDraw()
{
    MyPlayer* p = me();
    if (!p || isSpinning())
        return;
    const int won = p->getRouletteRewardCount();
    if (won >= kSectors) {
        showCode(139);
        return;
    }
    // costFor would turn a negative count into a price of 0, so it is stopped before that test.
    if (won < 0) {
        showCode(2);
        return;
    }
    if (p->findItemCountWithID(kTicketID) < costFor(won)) {
        showCode(104);
        return;
    }
    if (p->isPackageFull()) {
        showCode(200);
        return;
    }
    // The weights are not tested here: the reply brings its own prize list, and its handler checks
    // that list before any ticket is taken.
    if (checkNetwork()) {
        awaitConsent("S_NEW_ROULETTE_REWARD");
        GameSession::singleton()->sendNewRouletteReward(p->getRouletteID(), won);
    }
}

void NewRouletteView::startReward(const std::vector<ItemInfo>& prizes)
{
    // The argument may be _prizes itself, as in the reply's handler; assigning a vector to itself
    // leaves it unchanged.
    _prizes = prizes;
    if (!startSpin())
        showCode(2);
}

void NewRouletteView::givePrize(int index)
{
    MyPlayer* p = me();
    if (!p || index < 0 || index >= int(_prizes.size()))
        return;
    // Read before the lock is set, so the event's number is the prize's place in the sequence: the
    // first prize, with 0 won before, is logged as "Roulette_1".
    const int wonBefore = p->getRouletteRewardCount();
    p->setRouletteRewardLock(index);
    p->addAsset(ASSET_OP_NEW_ROULETTE_REWARD, _prizes[index].asset, false);
    GameStat::singleton()->onCustomEvent(StringWithFormat("Roulette_%d", wonBefore + 1), index, nullptr);
}

void NewRouletteView::msg_S_NEW_ROULETTE_REWARD(unsigned, engine::Ref* payload)
{
    consentCame();
    engine::Dictionary* dict = consent(payload, "ticket roulette draw");
    MyPlayer* p = me();
    if (!dict || !p)
        return;
    RecordReader reader(dict, "ticket roulette draw", kTicketKeys);
    const int cost = reader.intValue("c");
    // Replaces the displayed prizes with the reply's, sectors already won at weight 0. It has to
    // pass before the tickets are removed, since startSpin would fail on a list without weight.
    if (!readPrizeText(reader.textValue("rs")) || totalWeight() <= 0) {
        showCode(2);
        return;
    }
    if (p->findItemCountWithID(kTicketID) < cost) {
        showCode(104);
        return;
    }
    p->removeItemFromPackage(ASSET_OP_NEW_ROULETTE, kTicketID, cost, nullptr);
    GameController::singleton()->notifyPackageChange();
    startReward(_prizes);
}
