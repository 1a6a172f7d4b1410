/*
 * Sells gold and crystals in two pop-ups and applies each deal straight to the player object. A
 * panel's layout builds its buttons or cells from CCB files and hangs them under the roots bound
 * by onAssignMember, so the binding has to come first. A tap on a priced offer opens a confirm
 * box, whose callback checks the diamonds, takes the price and hands over the goods; the free
 * crystal goes through an interstitial instead. Both crystal paths end in giveCrystals, which
 * checks the bag, adds the item and notifies the controller.
 */
#include "src/view/store/BuyGoldView.h"

#include <climits>

#include "engine/userdefault.h"
#include "mylib/common/localtime.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/output.h"
#include "mylib/component/AudioMgr.h"
#include "src/control/ResMgr.h"
#include "src/model/player/GameAsset.h"
#include "src/model/player/Item.h"
#include "src/model/world/RecordKeys.h"
#include "src/platform/GamePlugin.h"
#include "src/view/frame/ViewMessages.h"

using namespace store_panel;

namespace
{

// The crystal's item template.
constexpr unsigned kCrystalID = 610008;
constexpr float kAssetTextScale = 0.7f;
const char* const kGoldSound = "media/sound/ui-040";

// The last value, 0, stands in for a missing "r", so a gift reply that names no result passes as
// one without an error and shows nothing.
const RecordKey kResultKeys[] = {
    { "r", RecordKind::INT, INT_MIN, INT_MAX, 0 },
};

void showObtained(const GameAsset& asset)
{
    showNotice(FormatFirstValue(text("useful_047"), ResMgr::getAssetString(asset, kAssetTextScale)));
}

// Day of the month, 1 to 31. It is never 0, so the default 0 that BuyCrystalView::layout reads
// when no day is stored cannot match it.
int today()
{
    LocalTime* clock = LocalTime::singleton();
    return clock->getTimeDate(clock->getCurrentTimestamp()).tm_mday;
}

// Binds "<prefix><n>" members for n = 0 to count - 1; true when the name was one of them.
bool bindRoot(const std::string& name, engine::Node* node, engine::Node** roots, int count)
{
    // Names are compared whole: with a count of 4, "buy_root_3" fills roots[3], while "buy_root_4"
    // matches nothing and the caller passes it on to its base class.
    for (int i = 0; i < count; ++i) {
        if (name == "buy_root_" + std::to_string(i)) {
            roots[i] = node;
            ENGINE_ASSERT(node, name.c_str());
            return true;
        }
    }
    return false;
}

// Gives the crystals to the bag; false (code 200 shown) when they do not fit, nothing given.
bool giveCrystals(int count)
{
    MyPlayer* p = player();
    if (!p)
        return false;
    const GameAsset crystals(ASSET_ITEM, kCrystalID, count);
    if (p->checkObtainAssets({ crystals }) != 0) {
        showCode(200);
        return false;
    }
    Item* item = Item::createWithIDAndData(kCrystalID, nullptr);
    if (!item)
        return false;
    item->setCount(count);
    p->addNewItemToPackage(ASSET_OP_BUY_ITEM, item);
    // Both notices come after the item has been added, so whoever reads the assets in response
    // finds the crystals there.
    GameController::singleton()->notifyPackageChange();
    GameController::singleton()->notifyPlayerAssetChange();
    showObtained(crystals);
    return true;
}

} // namespace

// The gold panel.

int BuyGoldView::firstTier(int maxFloor)
{
    // Floor 40 still gives tier 0, 41 to 80 give 1, and 81 upwards gives 2. The result must not
    // exceed kTierCount - kShownTiers = 2: layout then ends at tier 5, the last of the six.
    return maxFloor <= 40 ? 0 : (maxFloor <= 80 ? 1 : 2);
}

BuyGoldView* BuyGoldView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<BuyGoldView>(file, owner, "BuyGoldView");
}

bool BuyGoldView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this && bindRoot(name, node, _buy_root, kTierCount))
        return true;
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler BuyGoldView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref*, engine::Control::EventType) { close(); };
    return ViewNode::onResolveControlSelector(target, name);
}

void BuyGoldView::layout()
{
    ViewNode::layout();
    MyPlayer* p = player();
    const int first = firstTier(p ? p->getMaxFloor() : 0);
    const int* gold = GameController::singleton()->getGoldAmounts();
    const int* prices = GameController::singleton()->getGoldPrices();
    // The root follows the position on screen, while the file, tag and amounts follow the tier. At
    // floor 55 the first tier is 1, so root 0 gets "button-48-2" with gold[1] and prices[1], and
    // root 3 gets tier 4.
    for (int i = 0; i < kShownTiers; ++i) {
        const int tier = first + i;
        RichButton* button = RichButton::createFromCCB("ccb/object/button-48-" + numberText(tier + 1), nullptr);
        // A button that can't be built leaves its slot in _buttons null, which getTierButton then
        // returns; the other tiers are still laid out.
        if (!button)
            continue;
        button->setTag(tier);
        button->setText("+" + numberText(gold[tier]));
        button->setText2(numberText(prices[tier]));
        // The tier is read back from the tag, so the tag must stay the tier itself and not the
        // position 0 to 3.
        button->setClickHandler([this](RichButton* b) { choose(b->getTag()); });
        _buttons[i] = button;
        if (_buy_root[i])
            _buy_root[i]->addChild(button);
    }
}

void BuyGoldView::choose(int tier)
{
    if (tier < 0 || tier >= kTierCount)
        return;
    const int gold = GameController::singleton()->getGoldAmounts()[tier];
    const int price = GameController::singleton()->getGoldPrices()[tier];
    // Gold and price are copied into the callback, so the player pays what the box quoted even if
    // the controller's tables change meanwhile. The callback does not use the panel, which may be
    // gone when the answer comes.
    MessageView::showWithConfirmCancel(
        fillText(text("useful_070"), { numberText(gold), numberText(price) }), "",
        [gold, price] {
            MyPlayer* p = player();
            // The balance is read on confirming, since it may have changed while the box was open.
            // A balance equal to the price is enough; a missing player gets the same code as a
            // short balance.
            if (!p || p->getDiamond() < price) {
                showCode(102);
                return;
            }
            p->addDiamond(ASSET_OP_GOLD_FOR_DIAMOND, -price);
            p->addGold(ASSET_OP_GOLD_FOR_DIAMOND, gold);
            // Sent once, after both changes, so that no reader is told of the spent diamonds
            // before the gold has arrived.
            GameController::singleton()->notifyPlayerAssetChange();
            showObtained(GameAsset(ASSET_GOLD, 0, gold));
            AudioMgr::singleton()->playSound(kGoldSound, false, 0, AUDIO_REPEAT_NONE, AUDIO_PLAY_NONE, 1.0f, 0.0f, 1.0f);
        },
        nullptr, "", "", false);
}

void BuyGoldView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "S_FIRST_IAP_GIFT", msg_selector(BuyGoldView::msg_S_FIRST_IAP_GIFT) },
        { "C_POPUP_BACK", msg_selector(BuyGoldView::msg_C_POPUP_BACK) },
    };
    addViewMessages(this, kHandlers);
}

void BuyGoldView::msg_S_FIRST_IAP_GIFT(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    if (!dict)
        return;
    if (const int r = RecordReader(dict, "first gift reply", kResultKeys).intValue("r"))
        showCode(r);
}

void BuyGoldView::msg_C_POPUP_BACK(unsigned, engine::Ref*)
{
    // The panel closes only when takeBack grants it this back press; otherwise it stays open.
    if (takeBack(this, kPopupLevel))
        close();
}

// A crystal cell.

BuyCrystalCell* BuyCrystalCell::create()
{
    return engine::createWithInit<BuyCrystalCell>();
}

BuyCrystalCell* BuyCrystalCell::createFromCCB(const char* file, engine::Node* owner)
{
    return createFromCCBAs<BuyCrystalCell>(file, owner, "BuyCrystalCell");
}

bool BuyCrystalCell::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    // Plain nodes are tried first, then labels. Other names must still reach RichButton, which
    // binds the members this cell inherits.
    if (target == this) {
        struct Member {
            const char* name;
            engine::Node** field;
        };
        const Member nodes[] = { { "playBtn", &_play_btn }, { "diamondNode", &_diamond_node } };
        for (const Member& m : nodes) {
            if (name == m.name) {
                *m.field = node;
                ENGINE_ASSERT(node, m.name);
                return true;
            }
        }
        struct Text {
            const char* name;
            engine::Label** field;
        };
        const Text labels[]
            = { { "text_label", &_text_label }, { "text_label2", &_text_label2 }, { "text_label3", &_text_label3 } };
        for (const Text& t : labels) {
            if (name == t.name) {
                *t.field = dynamic_cast<engine::Label*>(node);
                // A node that is not a Label becomes null in the cast, so the assert catches a
                // wrong type as well as a missing node.
                ENGINE_ASSERT(*t.field, t.name);
                return true;
            }
        }
    }
    return RichButton::onAssignMember(target, name, node);
}

void BuyCrystalCell::setInfoData(int count, int price)
{
    _count = count;
    _price = price;
    setLabelText(_text_label, text("item_610008") + "x" + numberText(count));
    setLabelText(_text_label2, numberText(price));
    // The price alone picks the look: 0 hides the diamond node and shows the third label, 600 does
    // the reverse and also hides the play button. For an ad the play button keeps the state it
    // already has.
    const bool ad = price < 1;
    if (_diamond_node)
        _diamond_node->setVisible(!ad);
    if (_text_label3)
        _text_label3->setVisible(ad);
    if (!ad && _play_btn)
        _play_btn->setVisible(false);
    setClickHandler([this](RichButton*) { onClick(); });
}

void BuyCrystalCell::onClick()
{
    if (_price <= 0) {
        // The ad may end after the panel has closed: the crystal is given all the same, and only
        // a cell still there is taken away.
        const int count = _count;
        // The callback may use the cell only after this watch shows it is still there. Everything
        // before that check works on the copied count and on free functions.
        store_panel::AliveWatch alive = _alive;
        GamePlugin::singleton()->showInterstitial([this, alive, count] {
            if (!giveCrystals(count))
                return;
            // The day is stored only once the crystal is in the bag, so a full bag leaves both the
            // offer and the cell in place. The day is that of the ad's end, not of the tap.
            engine::UserDefault* settings = engine::UserDefault::getInstance();
            settings->setIntegerForKey(BuyCrystalView::kAdDayKey, today());
            settings->flush();
            if (!alive.expired())
                removeFromParent();
        });
        return;
    }
    const int count = _count;
    const int price = _price;
    // As with gold, the callback holds copies and not the cell. It refuses in a fixed order: too
    // few diamonds first, then a full bag.
    MessageView::showWithConfirmCancel(
        fillText(text("useful_238"), { numberText(count), numberText(price) }), "",
        [count, price] {
            MyPlayer* p = player();
            if (!p || p->getDiamond() < price) {
                showCode(102);
                return;
            }
            // The bag is checked before the diamonds are taken: a full bag costs nothing.
            if (p->checkObtainAssets({ GameAsset(ASSET_ITEM, kCrystalID, count) }) != 0) {
                showCode(200);
                return;
            }
            // The diamonds go first because giveCrystals sends the asset notice: that one notice
            // then covers the new balance and the crystals together.
            p->addDiamond(ASSET_OP_GOLD_FOR_DIAMOND, -price);
            giveCrystals(count);
        },
        nullptr, "", "", false);
}

// The crystal panel.

BuyCrystalView::BuyCrystalView()
    : _counts { 1, 6, 12, 1 }
    , _prices { 600, 3000, 6000, 0 }
{
}

BuyCrystalView* BuyCrystalView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<BuyCrystalView>(file, owner, "BuyCrystalView");
}

bool BuyCrystalView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this && bindRoot(name, node, _buy_root, kOfferCount))
        return true;
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler BuyCrystalView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref*, engine::Control::EventType) { close(); };
    return ViewNode::onResolveControlSelector(target, name);
}

void BuyCrystalView::layout()
{
    ViewNode::layout();
    for (int offer = 0; offer < kOfferCount; ++offer) {
        // The ad offer is the last one, so leaving the loop skips nothing else; its root stays
        // empty and getCell(3) returns null.
        if (offer == kOfferCount - 1
            && engine::UserDefault::getInstance()->getIntegerForKey(kAdDayKey, 0) == today())
            break;
        BuyCrystalCell* cell = BuyCrystalCell::createFromCCB("ccb/object/button-60-1", nullptr);
        if (!cell)
            continue;
        // Offers 0 to 2 are 1 crystal for 600, 6 for 3000 and 12 for 6000 diamonds, so the larger
        // packs cost 500 apiece. Offer 3 has price 0, which makes its cell the ad one. Both lists
        // must keep kOfferCount entries.
        cell->setInfoData(_counts[std::size_t(offer)], _prices[std::size_t(offer)]);
        if (_buy_root[offer])
            _buy_root[offer]->addChild(cell);
    }
}

BuyCrystalCell* BuyCrystalView::getCell(int offer) const
{
    if (offer < 0 || offer >= kOfferCount || !_buy_root[offer])
        return nullptr;
    // The children are searched afresh instead of keeping a pointer, because the ad cell removes
    // itself from its root once its crystal is given.
    for (engine::Node* child : _buy_root[offer]->getChildren())
        if (auto* cell = dynamic_cast<BuyCrystalCell*>(child))
            return cell;
    return nullptr;
}

void BuyCrystalView::onEnter()
{
    ViewNode::onEnter();
    setAutoRemove(true);
    static const ViewMessage kHandlers[] = { { "C_POPUP_BACK", msg_selector(BuyCrystalView::msg_C_POPUP_BACK) } };
    addViewMessages(this, kHandlers);
}

void BuyCrystalView::msg_C_POPUP_BACK(unsigned, engine::Ref*)
{
    // Asks at kPanelLevel, where the gold panel asks at kPopupLevel.
    if (takeBack(this, kPanelLevel))
        close();
}
