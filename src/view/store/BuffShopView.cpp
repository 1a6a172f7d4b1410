/*
 * Offers the three timed buffs in two panels, one selling them for diamonds and one granting them
 * for watched ads. In both, updateWithData fills the offers from a list reply, raises the veil and
 * asks the server which buffs run; the check reply lowers the veil and updates each buff's place.
 * A purchase or a finished ad sends a request, and its reply starts another check, so the display
 * follows the server. Both panels address a buff by its index from 0 to 2, and the shop carries
 * the price of an open purchase from buy to the reply in _pending_price.
 */
#include "src/view/store/BuffShopView.h"

#include <climits>

#include "mylib/common/localtime.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/output.h"
#include "mylib/component/Veil.h"
#include "src/control/GameSession.h"
#include "src/model/player/GameAsset.h"
#include "src/model/world/RecordKeys.h"
#include "src/platform/GamePlugin.h"
#include "src/platform/GameStat.h"
#include "src/view/frame/PanelSupport.h"
#include "src/view/frame/ViewMessages.h"

using namespace store_panel;

namespace
{

// The order is shared by the title keys, the price and hour tables, the button tags and the
// numbered layout members, where index 0 is number 1. The names are also the keys in the replies
// and go to the server in the requests, so neither order nor spelling can change alone.
const char* const kNames[] = { "exp", "gold", "luck" };
const char* const kTitleKeys[] = { "useful_125", "useful_126", "useful_127" };
constexpr float kVeilSeconds = 60.0f;
const engine::Color3B kRedPrice(255, 0, 0);

// A buff's offer in the diamond shop's list.
const RecordKey kShopOfferKeys[] = {
    { "p1", RecordKind::INT, 0, INT_MAX, 0 },
    { "price1", RecordKind::INT, 0, INT_MAX, 0 },
    { "price2", RecordKind::INT, 0, INT_MAX, 0 },
    { "hour1", RecordKind::INT, 0, 8760, 0 },
    { "hour2", RecordKind::INT, 0, 8760, 0 },
};
// A buff's offer in the ad panel's list.
const RecordKey kAdOfferKeys[] = {
    { "p1", RecordKind::INT, 0, INT_MAX, 0 },
    { "sec", RecordKind::INT, 0, INT_MAX, 0 },
    { "prog", RecordKind::INT, 0, INT_MAX, 0 },
    { "req", RecordKind::INT, 0, INT_MAX, 0 },
};
const RecordKey kListKeys[] = {
    { "exp", RecordKind::OBJECT, 0, 16, 0 },
    { "gold", RecordKind::OBJECT, 0, 16, 0 },
    { "luck", RecordKind::OBJECT, 0, 16, 0 },
};
// The running buffs: end times (Unix seconds) and, for the ad panel, watched and required ads.
const RecordKey kCheckKeys[] = {
    { "exp", RecordKind::INT, 0, UINT_MAX, 0 },
    { "gold", RecordKind::INT, 0, UINT_MAX, 0 },
    { "luck", RecordKind::INT, 0, UINT_MAX, 0 },
    { "exppr", RecordKind::INT, 0, INT_MAX, 0 },
    { "goldpr", RecordKind::INT, 0, INT_MAX, 0 },
    { "luckpr", RecordKind::INT, 0, INT_MAX, 0 },
    { "expre", RecordKind::INT, 0, INT_MAX, 0 },
    { "goldre", RecordKind::INT, 0, INT_MAX, 0 },
    { "luckre", RecordKind::INT, 0, INT_MAX, 0 },
};
// The range takes in negative numbers, and the callers of resultOf treat each value other than 0
// as a refusal.
const RecordKey kResultKeys[] = {
    { "r", RecordKind::INT, INT_MIN, INT_MAX, 0 },
};

void setShown(engine::Node* node, bool on)
{
    if (node)
        node->setVisible(on);
}

// Both panels use the same bit, so raising it twice, as a purchase followed by its check may do,
// needs no count: the check's reply switches it off.
void veil(bool on)
{
    Veil::singleton()->setEnabled(on, kBuffVeilBit, kVeilSeconds, on);
}

// Gives the buff's two prices, entry 0 for the first button and 1 for the second. The index is not
// tested here; callers pass 0 to 2.
const int* storedPrices(int index)
{
    GameController* c = GameController::singleton();
    const int* prices[] = { c->getExpBuffPrice(), c->getGoldBuffPrice(), c->getLuckBuffPrice() };
    return prices[index];
}

// Laid out like storedPrices, so one option number picks a matching price and duration.
const int* storedHours(int index)
{
    GameController* c = GameController::singleton();
    const int* hours[] = { c->getExpBuffHours(), c->getGoldBuffHours(), c->getLuckBuffHours() };
    return hours[index];
}

// The sub-dictionary of a buff in a list reply, or null.
engine::Dictionary* offerOf(engine::Dictionary* dict, int index)
{
    return RecordReader(dict, "buff list", kListKeys).objectValue(kNames[index]);
}

// "Active until ..." with the end time in local time.
std::string activeText(int64_t end)
{
    // The format gives year, month and day, then hours and minutes without seconds.
    return fillText(FormatString(text("useful_124")), { LocalTime::singleton()->formatTimeString(end, "%F %R") });
}

// Red while the player cannot pay the price.
void colourPrice(engine::Label* label, int diamonds, int price)
{
    // An exact balance is enough: with a price of 100, 100 diamonds leave it white and 99 turn it
    // red.
    label->setColor(diamonds < price ? kRedPrice : engine::Color3B::WHITE);
}

// Shows from the check reply's end time whether the buff runs: until when, with its hint played,
// or nothing of the offer; true when it runs.
bool showRunning(int64_t end, engine::Node* buyRoot, engine::Label* buffLabel, ViewNode* getNode)
{
    // An end time of 0 stands for a buff that does not run. The time is not compared with the
    // device's clock, so the server's reply alone decides.
    const bool running = end >= 1;
    setShown(buyRoot, running);
    setShown(buffLabel, running);
    if (running) {
        setLabelText(buffLabel, activeText(end));
        if (getNode)
            getNode->runAnimation("hint-1");
    }
    return running;
}

// A result code of a reply, 0 when it has none.
int resultOf(engine::Dictionary* dict)
{
    return RecordReader(dict, "buff reply", kResultKeys).intValue("r");
}

// Binds "<prefix><n><suffix>" members for n = 1 to 3; true when the name was one of them.
template <class T> bool bindNumbered(const std::string& name, const char* prefix, const char* suffix, engine::Node* node, T* (&fields)[3])
{
    // The whole name is built and compared, so "title_label_2" matches at i = 1 while the plain
    // "title_label" does not. Layout numbers start at 1, array places at 0.
    for (int i = 0; i < 3; ++i) {
        if (name == std::string(prefix) + std::to_string(i + 1) + suffix) {
            // A node of another type gives null and trips the assertion, which names the member.
            fields[i] = dynamic_cast<T*>(node);
            ENGINE_ASSERT(fields[i], name.c_str());
            return true;
        }
    }
    return false;
}

// The panels' title and experience icon.
bool bindHeading(const std::string& name, engine::Node* node, engine::Label*& title, engine::Sprite*& icon)
{
    // The comparison is exact, so the numbered "title_label_1" to "title_label_3" pass through to
    // bindNumbered.
    if (name == "title_label") {
        title = dynamic_cast<engine::Label*>(node);
        ENGINE_ASSERT(title, "title_label");
        return true;
    }
    if (name == "exp_icon") {
        icon = dynamic_cast<engine::Sprite*>(node);
        ENGINE_ASSERT(icon, "exp_icon");
        return true;
    }
    return false;
}

void fillHeading(engine::Label* title, engine::Sprite* icon)
{
    setLabelText(title, text("useful_128"));
    if (icon)
        icon->setTexture(NewLocalStringMgr::singleton()->getResourceWithSuffix("image/ui/expicon2.png"));
}

} // namespace

// Null for an index outside the three buffs, so callers may pass one they have not tested.
const char* BuffShopView::buffName(int index)
{
    return index >= 0 && index < kBuffCount ? kNames[index] : nullptr;
}

// The diamond shop.

BuffShopView* BuffShopView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<BuffShopView>(file, owner, "BuffShopView");
}

bool BuffShopView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target != this)
        return ViewNode::onAssignMember(target, name, node);
    if (bindHeading(name, node, _title_label, _exp_icon))
        return true;
    // The members are arranged by buff and then option, while bindNumbered fills a plain array of
    // three. These temporaries take the match, which is then copied to its place.
    engine::Label* prices1[3] = {};
    engine::Label* prices2[3] = {};
    RichButton* buttons1[3] = {};
    RichButton* buttons2[3] = {};
    if (bindNumbered(name, "price_label_", "_1", node, prices1) || bindNumbered(name, "price_label_", "_2", node, prices2)
        || bindNumbered(name, "buy_button_", "_1", node, buttons1)
        || bindNumbered(name, "buy_button_", "_2", node, buttons2)) {
        // At most one temporary entry is set in a call; the others are null and keep what earlier
        // calls bound. "price_label_2_1" sets prices1[1] and so lands in _price_label[1][0].
        for (int i = 0; i < kBuffCount; ++i) {
            _price_label[i][0] = prices1[i] ? prices1[i] : _price_label[i][0];
            _price_label[i][1] = prices2[i] ? prices2[i] : _price_label[i][1];
            _buy_button[i][0] = buttons1[i] ? buttons1[i] : _buy_button[i][0];
            _buy_button[i][1] = buttons2[i] ? buttons2[i] : _buy_button[i][1];
        }
        return true;
    }
    if (bindNumbered(name, "buy_root_", "", node, _buy_root) || bindNumbered(name, "title_label_", "", node, _buff_title)
        || bindNumbered(name, "buff_label_", "", node, _buff_label)
        || bindNumbered(name, "get_node_", "", node, _get_node))
        return true;
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler BuffShopView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref*, engine::Control::EventType) {
            // While a price is pending the close button does nothing, so that the panel is still
            // there when the reply comes and can take the diamonds.
            if (_pending_price == 0)
                close();
        };
    return ViewNode::onResolveControlSelector(target, name);
}

void BuffShopView::layout()
{
    ViewNode::layout();
    fillHeading(_title_label, _exp_icon);
    for (int i = 0; i < kBuffCount; ++i) {
        for (RichButton* button : _buy_button[i]) {
            if (!button)
                continue;
            // The tag tells buy which buff is meant; the option is found there by comparing the
            // button itself.
            button->setTag(i);
            button->setClickHandler([this](RichButton* b) { buy(b); });
        }
    }
}

void BuffShopView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "S_CHECK_BUFF", msg_selector(BuffShopView::msg_S_CHECK_BUFF) },
        { "S_BUY_BUFF", msg_selector(BuffShopView::msg_S_BUY_BUFF) },
        { "C_POPUP_BACK", msg_selector(BuffShopView::msg_C_POPUP_BACK) },
        { "C_REQUEST_FAILED", msg_selector(BuffShopView::msg_C_REQUEST_FAILED) },
    };
    addViewMessages(this, kHandlers);
}

// Recolours with the present balance, which may have changed since the list was drawn, for
// instance through a purchase. Without a player the balance counts as 0.
void BuffShopView::colourPrices(int index)
{
    MyPlayer* p = player();
    const int diamonds = p ? p->getDiamond() : 0;
    const int* prices = storedPrices(index);
    for (int option = 0; option < 2; ++option)
        if (engine::Label* label = _price_label[index][option])
            colourPrice(label, diamonds, prices[option]);
}

void BuffShopView::updateWithData(engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    // A payload that is no dictionary returns before the veil goes up, so nothing is left waiting
    // for a check.
    MYLIB_CHECK_RETURN_VOID(dict);
    MyPlayer* p = player();
    const int diamonds = p ? p->getDiamond() : 0;
    for (int i = 0; i < kBuffCount; ++i) {
        const RecordReader offer(offerOf(dict, i), std::string("buff ") + kNames[i], kShopOfferKeys);
        const int prices[2] = { offer.intValue("price1"), offer.intValue("price2") };
        const int hours[2] = { offer.intValue("hour1"), offer.intValue("hour2") };
        setLabelText(_buff_title[i], fillText(text(kTitleKeys[i]), { numberText(offer.intValue("p1")) }));
        for (int option = 0; option < 2; ++option) {
            if (engine::Label* label = _price_label[i][option]) {
                label->setString(numberText(prices[option]));
                colourPrice(label, diamonds, prices[option]);
            }
            if (RichButton* button = _buy_button[i][option])
                button->setText(fillText(text("useful_123"), { numberText(hours[option]) }));
        }
        // Each buff starts out as an offer with no running time; the check reply corrects this.
        setShown(_buff_label[i], false);
        setShown(_buy_root[i], true);
    }
    // The veil goes up before the request and stays until msg_S_CHECK_BUFF or the failure message
    // lowers it.
    veil(true);
    GameSession::singleton()->sendCheckBuff();
}

void BuffShopView::buy(RichButton* button)
{
    if (!checkNetwork())
        return;
    const int index = button->getTag();
    // A second purchase is turned away while one is pending, since _pending_price has room for one
    // price.
    if (index < 0 || index >= kBuffCount || _pending_price != 0)
        return;
    // layout gives this handler just to the buttons of the two options, so one that is not the
    // first must be the second.
    const int option = button == _buy_button[index][0] ? 0 : 1;
    const int price = storedPrices(index)[option];
    const int hours = storedHours(index)[option];
    MyPlayer* p = player();
    // The balance is tested before anything is sent; a short one brings a message and leaves veil
    // and pending price untouched.
    if (!p || p->getDiamond() < price) {
        showCode(102);
        return;
    }
    // The diamonds are taken when the server has granted the buff, so that a refused or lost
    // purchase costs nothing; until then the panel waits under the veil and stays open.
    _pending_price = price > 0 ? price : 0;
    veil(true);
    // The request names the buff and its hours but not the price; the hours tell the server which
    // option was taken.
    GameSession::singleton()->sendBuyBuff(kNames[index], hours);
}

void BuffShopView::msg_S_CHECK_BUFF(unsigned, engine::Ref* payload)
{
    // Lowered before the payload is tested, so that an unusable reply does not leave the panel
    // covered.
    veil(false);
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const RecordReader reply(dict, "buff check", kCheckKeys);
    for (int i = 0; i < kBuffCount; ++i) {
        // The end time is read as 64 bits because its range goes up to UINT_MAX, which is beyond
        // an int.
        if (!showRunning(reply.int64Value(kNames[i]), _buy_root[i], _buff_label[i], _get_node[i]))
            colourPrices(i);
    }
}

void BuffShopView::msg_S_BUY_BUFF(unsigned, engine::Ref* payload)
{
    // The price is moved to a local and the member cleared first, so every way out below leaves
    // the panel free to close and to buy again.
    const int price = _pending_price;
    _pending_price = 0;
    // The veil stays up until the check's reply redraws the panel.
    GameSession::singleton()->sendCheckBuff();
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    // Without a readable reply nothing is charged here; the check sent above still updates the
    // display.
    if (!dict)
        return;
    // A refusal shows its code and returns before the diamonds are touched.
    if (const int r = resultOf(dict)) {
        showCode(r);
        return;
    }
    MyPlayer* p = player();
    if (p && price > 0) {
        // The amount is negative because addDiamond changes the balance by it: a price of 50 adds
        // -50.
        p->addDiamond(ASSET_OP_BUY_BUFF, -price);
        // Comes after the change, so that whoever reacts to it reads the new balance.
        GameController::singleton()->notifyPlayerAssetChange();
    }
}

// A lost purchase frees the panel without a charge and tells the player; a lost check just lowers
// the veil, leaving the offers as drawn. Failures of other requests are ignored.
void BuffShopView::msg_C_REQUEST_FAILED(unsigned, engine::Ref* payload)
{
    if (panels::isFailedRequest(payload, "S_BUY_BUFF")) {
        _pending_price = 0;
        veil(false);
        showCode(7);
    } else if (panels::isFailedRequest(payload, "S_CHECK_BUFF")) {
        veil(false);
    }
}

void BuffShopView::msg_C_POPUP_BACK(unsigned, engine::Ref*)
{
    // The pending test stands first, so during a purchase takeBack is not even called for this
    // panel.
    if (_pending_price != 0 || !takeBack(this, kPopupLevel))
        return;
    close();
}

// The ad panel.

BuffAdView* BuffAdView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<BuffAdView>(file, owner, "BuffAdView");
}

bool BuffAdView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target != this)
        return ViewNode::onAssignMember(target, name, node);
    if (bindHeading(name, node, _title_label, _exp_icon))
        return true;
    // Here each buff has one button, so the names carry a single number and bind straight into the
    // members.
    if (bindNumbered(name, "buy_root_", "", node, _buy_root) || bindNumbered(name, "title_label_", "", node, _buff_title)
        || bindNumbered(name, "progress_label_", "", node, _progress_label)
        || bindNumbered(name, "buy_button_", "", node, _buy_button)
        || bindNumbered(name, "buff_label_", "", node, _buff_label)
        || bindNumbered(name, "get_node_", "", node, _get_node)
        || bindNumbered(name, "time_label_", "", node, _time_label))
        return true;
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler BuffAdView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    // Unlike the shop, this panel has no price to settle and may close at any moment, even with a
    // request under way.
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref*, engine::Control::EventType) { close(); };
    return ViewNode::onResolveControlSelector(target, name);
}

void BuffAdView::layout()
{
    ViewNode::layout();
    fillHeading(_title_label, _exp_icon);
    for (int i = 0; i < kBuffCount; ++i) {
        if (!_buy_button[i])
            continue;
        _buy_button[i]->setTag(i);
        _buy_button[i]->setClickHandler([this](RichButton* b) { watch(b); });
    }
}

void BuffAdView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "S_CHECK_BUFF", msg_selector(BuffAdView::msg_S_CHECK_BUFF) },
        { "S_BUY_AD_BUFF", msg_selector(BuffAdView::msg_S_BUY_AD_BUFF) },
        { "C_POPUP_BACK", msg_selector(BuffAdView::msg_C_POPUP_BACK) },
        { "C_REQUEST_FAILED", msg_selector(BuffAdView::msg_C_REQUEST_FAILED) },
    };
    addViewMessages(this, kHandlers);
}

// The watched count fills the first placeholder and the required count the second.
void BuffAdView::showProgress(int index, int watched, int required)
{
    setLabelText(_progress_label[index], fillText(FormatString(text("useful_198")), { numberText(watched), numberText(required) }));
}

void BuffAdView::updateWithData(engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    for (int i = 0; i < kBuffCount; ++i) {
        const RecordReader offer(offerOf(dict, i), std::string("ad buff ") + kNames[i], kAdOfferKeys);
        // Whole minutes, rounded down: 1800 seconds give 30 and 90 give 1. The button and the time
        // label show the same number.
        const int minutes = offer.intValue("sec") / 60;
        setLabelText(_buff_title[i], fillText(text(kTitleKeys[i]), { numberText(offer.intValue("p1")) }));
        // A first value from the list; the check reply overwrites it with its own counts.
        showProgress(i, offer.intValue("prog"), offer.intValue("req"));
        if (_buy_button[i])
            _buy_button[i]->setText(fillText(text("useful_193"), { numberText(minutes) }));
        setLabelText(_time_label[i], fillText(text("useful_209"), { numberText(minutes) }));
        setShown(_buff_label[i], false);
        setShown(_buy_root[i], true);
    }
    veil(true);
    GameSession::singleton()->sendCheckBuff();
}

void BuffAdView::watch(RichButton* button)
{
    if (!checkNetwork())
        return;
    const int index = button->getTag();
    if (index < 0 || index >= kBuffCount)
        return;
    // The ad may end after the panel has gone: the buff is the server's and is asked for all the
    // same, and the callback touches nothing of the panel.
    const std::string name = kNames[index];
    // The callback holds its own copy of the name and not the panel. When showInterstitial returns
    // false, the player gets a message instead.
    if (!GamePlugin::singleton()->showInterstitial([name] {
            GameSession::singleton()->sendBuyAdBuff(name);
            GameStat::singleton()->onCustomEvent("AdBuff", 0, nullptr);
        }))
        showCode(284);
}

void BuffAdView::msg_S_CHECK_BUFF(unsigned, engine::Ref* payload)
{
    // As in the shop, the veil goes down before the payload is tested.
    veil(false);
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const RecordReader reply(dict, "buff check", kCheckKeys);
    for (int i = 0; i < kBuffCount; ++i) {
        const std::string name = kNames[i];
        // The keys are put together from the buff's name: for "exp" they are "exppr" for the
        // watched ads and "expre" for the required ones.
        showProgress(i, reply.intValue((name + "pr").c_str()), reply.intValue((name + "re").c_str()));
        // The label with the offered minutes is hidden for a running buff, whose end time is shown
        // instead.
        if (showRunning(reply.int64Value(kNames[i]), _buy_root[i], _buff_label[i], _get_node[i]))
            setShown(_time_label[i], false);
    }
}

void BuffAdView::msg_S_BUY_AD_BUFF(unsigned, engine::Ref* payload)
{
    // Asked for whatever the result, since an ad may have moved the progress without starting the
    // buff. No veil is raised for this check.
    GameSession::singleton()->sendCheckBuff();
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    if (!dict)
        return;
    if (const int r = resultOf(dict))
        showCode(r);
}

void BuffAdView::msg_C_REQUEST_FAILED(unsigned, engine::Ref* payload)
{
    // In this panel the veil goes up with the check that follows the list, so a failed ad request
    // has nothing to undo here.
    if (panels::isFailedRequest(payload, "S_CHECK_BUFF"))
        veil(false);
}

void BuffAdView::msg_C_POPUP_BACK(unsigned, engine::Ref*)
{
    if (takeBack(this, kPopupLevel))
        close();
}
