/*
 * Shows the result of a tower run: figures that count up, a grid of the gained items and, after an
 * endless run, the offer to keep an item for diamonds. layout places the hero and an empty
 * scroller and must come before openWithEndless, which starts the counting lines and has buildGrid
 * fill the scroller from the player's map record. An endless run is closed out last, because that
 * loads the game again and the figures and the grid need the run's own player. _gained_items keeps
 * the items for the later taps, with each cell's tag as the index.
 */
#include "src/view/tower/TowerDoneView.h"

#include <algorithm>
#include <vector>

#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/mylib.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "mylib/component/CustomAction.h"
#include "mylib/component/EffectNode.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/control/ResMgr.h"
#include "src/model/player/GameRecord.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Shop.h"
#include "src/model/world/GameMap.h"
#include "src/view/tower/HeroNode.h"
#include "src/view/frame/MessageView.h"
#include "src/view/items/PropItem.h"

namespace
{

constexpr int kCodeOnlyEndless = 289;
constexpr int kCodeTooPoor = 103;
constexpr int kBloomCells = 24;
// Pause and reveal together take 1.2 + 1.55 = 2.75 seconds. That is also when the last counting
// lines end (0.3 + 2.45 and 1.2 + 1.55), so the close button wakes as the figures come to rest.
// Changing one of these times alone breaks that match.
constexpr float kGridDelay = 1.2f;
constexpr float kGridSeconds = 1.55f;

void showCode(int code)
{
    FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(code), 3.0f);
}

void showNode(engine::Node* node, bool visible)
{
    if (node)
        node->setVisible(visible);
}

} // namespace

TowerDoneView* TowerDoneView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<TowerDoneView>(file, owner, "TowerDoneView");
}

TowerDoneView::~TowerDoneView() = default;

// Looks the name up in two tables, plain nodes and labels, then among the members with types of
// their own; what is not found goes to the base class. A new member of the layout file needs its
// entry here, or its pointer is not set by this class.
bool TowerDoneView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target != this)
        return ViewNode::onAssignMember(target, name, node);
    struct NodeBinding {
        const char* name;
        engine::Node** field;
    };
    const NodeBinding nodes[] = { { "gold_node", &_gold_node }, { "endless_node", &_endless_node },
        { "monster_node_0", &_monster_nodes[0] }, { "monster_node_1", &_monster_nodes[1] },
        { "monster_node_2", &_monster_nodes[2] }, { "floor_node", &_floor_node }, { "item_root", &_item_root },
        { "hero_root", &_hero_root } };
    for (const NodeBinding& b : nodes) {
        if (name == b.name) {
            *b.field = node;
            ENGINE_ASSERT(node, b.name);
            return true;
        }
    }
    struct LabelBinding {
        const char* name;
        engine::Label** field;
    };
    const LabelBinding labels[] = { { "gold_label", &_gold_label }, { "exp_label", &_exp_label },
        { "endless_score", &_endless_score }, { "monster_label_0", &_monster_labels[0] },
        { "monster_label_1", &_monster_labels[1] }, { "monster_label_2", &_monster_labels[2] },
        { "floor_label", &_floor_label } };
    for (const LabelBinding& b : labels) {
        // A node that is no label leaves the field null, which the assert reports by name.
        // startLine copes with a null label.
        if (name == b.name) {
            *b.field = dynamic_cast<engine::Label*>(node);
                ENGINE_ASSERT(*b.field, b.name);
            return true;
        }
    }
    if (name == "close_button") {
        VIEW_BIND_MEMBER(_close_button, node, "close_button");
        return true;
    }
    if (name == "bg_sprite") {
        VIEW_BIND_MEMBER(_background, node, "bg_sprite");
        return true;
    }
    if (name == "name_label") {
        VIEW_BIND_MEMBER(_name_label, node, "name_label");
        return true;
    }
    if (name == "exp_node") {
        VIEW_BIND_MEMBER(_exp_node, node, "exp_node");
        return true;
    }
    return ViewNode::onAssignMember(target, name, node);
}

void TowerDoneView::layout()
{
    ViewNode::layout();
    if (MyPlayer* player = GameController::singleton()->getMyPlayer()) {
        // The model itself is turned and set standing before its node is made, so that the figure
        // does not start out in whatever state the run ended in.
        player->setDirection(Direction::DOWN);
        player->setState(UnitState::STAND);
        _hero_node = HeroNode::createWithHero(player);
        if (_hero_node) {
            _hero_node->setName("myplayer");
            if (_hero_root)
                _hero_root->addChild(_hero_node);
        }
    }
    if (_item_root) {
        const engine::Size& size = _item_root->getContentSize();
        _item_scroller = DragScrollLayer::createWithSize(size);
        if (_item_scroller) {
            _item_scroller->setAnchorPoint(engine::Vec2(0, 0));
            // The content starts exactly as large as its window, so there is nothing to scroll
            // until buildGrid finds too many rows. Equal least and greatest scales keep the grid
            // at its size.
            _item_scroller->setContainerSize(size);
            _item_scroller->setMinScale(1);
            _item_scroller->setMaxScale(1);
            _item_scroller->setLimitBorderX(true);
            _item_scroller->setLimitBorderY(false);
            _item_scroller->setLimitForceX(true);
            _item_scroller->setLimitForceY(true);
            _item_root->addChild(_item_scroller);
        }
    }
}

void TowerDoneView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

void TowerDoneView::onCloseEnd(const std::string& name)
{
    ViewNode::onCloseEnd(name);
    // Leaving for the main scene waits until the window has finished closing, and the message
    // names the tower as the place left.
    engine::Dictionary* go = engine::Dictionary::create();
    go->setString("from", "tower");
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_GOTO_MAIN"), go);
}

// Cells lie two levels down, each inside a holder in the scroller's container. The index is the
// tag from buildGrid. The result is null before layout, for an index out of range and for an item
// whose cell could not be made.
PropItem* TowerDoneView::getCell(int index) const
{
    if (!_item_scroller)
        return nullptr;
    for (engine::Node* holder : _item_scroller->getContainer()->getChildren())
        for (engine::Node* child : holder->getChildren())
            if (auto* cell = dynamic_cast<PropItem*>(child))
                if (cell->getTag() == index)
                    return cell;
    return nullptr;
}

// Builds two to four steps: wait, show the node, count from 0 to the value, and set the final
// text. Without a label the line just appears; with an empty finalText the counter's last text
// stays.
void TowerDoneView::startLine(
    float delay, engine::Node* node, engine::Label* label, int to, float duration, const std::string& finalText)
{
    std::vector<engine::FiniteTimeAction*> steps;
    steps.push_back(engine::DelayTime::create(delay));
    steps.push_back(engine::CallFunc::create([node] { showNode(node, true); }));
    if (label)
        steps.push_back(ScrollNumber::create(duration, label, 0, to));
    if (label && !finalText.empty())
        steps.push_back(engine::CallFunc::create([label, finalText] { label->setString(finalText); }));
    // Each line counts on its own runner, so the lines count side by side.
    runSequence(steps[0], steps[1], steps.size() > 2 ? steps[2] : nullptr, steps.size() > 3 ? steps[3] : nullptr,
        nullptr);
}

void TowerDoneView::openWithEndless(bool endless)
{
    open();
    if (_close_button) {
        _close_button->setClickHandler([this](RichButton*) { close(); });
        // Locked until the last step of buildGrid's reveal, so the window cannot be closed with
        // this button while items are still appearing.
        _close_button->setEnabledAutoGray(false);
    }
    // These nodes start hidden, and each line shows its own when its turn comes. The figures of
    // the other kind of run therefore stay out of sight.
    showNode(_gold_node, false);
    if (_exp_node) {
        _exp_node->setVisible(false);
        _exp_node->setTexture(NewLocalStringMgr::singleton()->getResourceWithSuffix("image/ui/expicon.png"));
    }
    showNode(_floor_node, false);
    for (engine::Node* node : _monster_nodes)
        showNode(node, false);
    GameController* controller = GameController::singleton();
    MyPlayer* player = controller->getMyPlayer();
    if (_name_label && player) {
        // A name from a save or the server may carry malformed bytes: only its well-formed part shows.
        _name_label->setString(
            StringWithFormat("Lv.%d %s", player->getLevel(), WellFormedUTF8Prefix(player->getName()).c_str()));
    }
    AudioMgr::singleton()->playBgm("media/bgm/done-1", false, AUDIO_REPEAT_SINGLE, AUDIO_PLAY_NONE, -1.0f, -1.0f);

    // Without a player or a record the figures simply count to 0.
    MapRecord* record = player ? player->getMapRecord() : nullptr;
    if (!endless) {
        const int gold = record ? record->getGainGold() : 0;
        const int exp = record ? record->getGainExp() : 0;
        // The sign is part of the final text: 1250 ends as "+1250" and 0 as "+0".
        startLine(0.0f, _gold_node, _gold_label, gold, 2.45f, StringWithFormat("%+d", gold));
        startLine(0.3f, _exp_node, _exp_label, exp, 2.45f, StringWithFormat("%+d", exp));
    } else {
        const int score = player ? player->getEndlessScore() : 0;
        const int floor = player ? player->getEndlessFloor() : 0;
        startLine(0.0f, _endless_node, _endless_score, score, 2.45f, std::string());
        startLine(0.3f, _floor_node, _floor_label, floor, 2.45f, StringWithFormat("%d", floor));
    }
    for (int rank = 1; rank <= 3; ++rank) {
        const int kills = record ? record->getKillMonster(rank) : 0;
        // The ranks start at 0.6, 0.9 and 1.2 seconds. Ranks count from 1 and the arrays from 0.
        startLine(0.3f * float(rank + 1), _monster_nodes[rank - 1], _monster_labels[rank - 1], kills, 1.55f,
            std::string());
    }
    buildGrid(endless);
    if (endless)
        closeOutEndlessRun();
}

void TowerDoneView::buildGrid(bool endless)
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    std::vector<Item*> items;
    if (player && player->getMapRecord()) {
        player->getMapRecord()->forEachGainItem([&](unsigned ik) {
            // A recorded key whose item is not found with the player is skipped, and an item
            // recorded more than once gets a single cell.
            if (Item* item = player->findItemWithIK(ik, nullptr))
                if (std::find(items.begin(), items.end(), item) == items.end())
                    items.push_back(item);
        });
    }
    // The stable sort keeps items that compare equal in the order in which they were recorded.
    if (Item::s_pack_compare)
        std::stable_sort(items.begin(), items.end(), Item::s_pack_compare);
    for (Item* item : items)
        _gained_items.pushBack(item);

    const int n = int(_gained_items.size());
    float firstRow = 420.0f;
    if (n > 0 && _item_scroller && _item_root) {
        const engine::Size area = _item_root->getContentSize();
        // The division rounds the rows up: kColumns items need one row, one more needs two. The
        // 200 is added height beyond the rows.
        const float needed = float(kCellSize * ((n - 1) / kColumns + 1) + 200);
        if (area.height < needed) {
            _item_scroller->setContainerSize(engine::Size(area.width, needed));
            _item_scroller->setLimitForceY(false);
            // With a window 500 high and 700 needed, the content moves down by 200 and the first
            // row is placed at 620 instead of 420. It thus appears at the same height as in a
            // short list, with the rest below it.
            _item_scroller->setOffset(engine::Vec2(0, -(needed - area.height)));
            firstRow = (needed - area.height) + 420.0f;
        } else {
            _item_scroller->setLimitForceY(true);
            _item_scroller->setOffset(engine::Vec2(0, 0));
        }
    }
    std::vector<PropItem*> cells;
    for (int i = 0; i < n && _item_scroller; ++i) {
        Item* item = _gained_items.at(std::size_t(i));
        EffectNode* holder = EffectNode::create();
        holder->setIgnoreAnchorPointForPosition(false);
        holder->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        holder->setContentSize(engine::Size(kCellSize, kCellSize));
        holder->setPosition(float(kCellSize * (i % kColumns) + 60), firstRow - float(kCellSize * (i / kColumns)));
        PropItem* cell = PropItem::createWithItem(item);
        if (cell) {
            cell->setTag(i);
            cell->setPosition(50, 50);
            cell->setVisible(false);
            // After a normal run the cells are for looking at, and each shows a count of 1. After
            // an endless run they show the real count, and a tap offers to keep the item.
            cell->setEnabled(endless);
            cell->setCount(1);
            cell->setNewVisible(false);
            cell->stopAllActions();
            if (endless) {
                cell->setCount(item->getCount());
                // Lets a drag that begins on a cell reach the scroller as well.
                cell->setSwallowTouches(false);
                cell->setCanBeCheck(true);
                cell->setChecked(false);
                cell->setClickHandler([this](RichButton* button) { offerKeep(dynamic_cast<PropItem*>(button)); });
            }
            holder->addChild(cell);
        }
        _item_scroller->addItem(holder);
        // A cell that could not be made is stored as null, so that it keeps its share of the
        // reveal's time; its step then does nothing.
        cells.push_back(cell);
    }

    // The reveal: a pause, then the cells one by one, then the close button.
    engine::Node* runner = engine::Node::create();
    // The reveal runs on a node of its own, which its last step removes.
    addChild(runner);
    std::vector<engine::FiniteTimeAction*> steps;
    steps.push_back(engine::DelayTime::create(kGridDelay));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        PropItem* cell = cells[i];
        // Ten items appear 0.155 seconds apart, forty about 0.039, so the reveal takes the same
        // time for any number. Without items the loop does not run and nothing is divided by 0.
        steps.push_back(engine::DelayTime::create(kGridSeconds / float(n)));
        // Cells 0 to 23 glow as they appear, the bloom falling from 4 to 0 in 0.3 seconds; later
        // ones open plainly.
        const bool bloom = int(i) < kBloomCells;
        steps.push_back(engine::CallFunc::create([cell, bloom] {
            if (!cell)
                return;
            cell->open();
            auto* holder = dynamic_cast<EffectNode*>(cell->getParent());
            if (bloom && holder) {
                holder->runAction(CustomAction::create(0.3f, [](engine::Node* target, float t) {
                    if (ViewNode::getSwitchEffect())
                        static_cast<EffectNode*>(target)->setBloom((1.0f - t) * 4.0f, 8);
                }));
            }
        }));
    }
    steps.push_back(engine::CallFunc::create([this, runner] {
        if (_close_button)
            _close_button->setEnabledAutoGray(true);
        runner->removeFromParent();
    }));
    runner->runAction(engine::Sequence::createWithVector(steps));
}

void TowerDoneView::offerKeep(PropItem* cell)
{
    MYLIB_CHECK_RETURN_VOID(cell);
    // The cell's own tap has toggled the mark: it is put back until the keep is paid.
    cell->setChecked(!cell->getChecked());
    // A mark that is set after being put back belongs to an item already kept, so it is not
    // offered again.
    if (cell->getChecked())
        return;
    Item* item = _gained_items.at(std::size_t(cell->getTag()));
    MYLIB_CHECK_RETURN_VOID(item);
    if (item->getOnlyEndless()) {
        showCode(kCodeOnlyEndless);
        return;
    }
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    MYLIB_CHECK_RETURN_VOID(player);
    const std::string cost = ResMgr::getAssetString(GameAsset(ASSET_DIAMOND, 0, kKeepPrice), 0.7f);
    const std::string name = StringWithFormat("%s x%d", item->getDisplayName().c_str(), item->getCount());
    const std::string own = ResMgr::getAssetString(GameAsset(ASSET_DIAMOND, 0, player->getDiamond()), 0.7f);
    std::string content = NewLocalStringMgr::singleton()->getString("useful_155");
    // Each pass fills the first gap left in the text, so the order of price, item and diamonds
    // owned has to match the order of the gaps in the string.
    for (const std::string* value : { &cost, &name, &own })
        content = FormatFirstValue(content, *value);
    // Cell and item must outlive the open box, as the window may go first. Both callbacks release
    // them, so this relies on the box running exactly one of the two.
    cell->retain();
    item->retain();
    MessageView::showWithConfirmCancel(
        content, "",
        [cell, item] {
            MyPlayer* owner = GameController::singleton()->getMyPlayer();
            // A second box for the same item (two taps before the first was answered) keeps
            // nothing more and takes nothing.
            const bool kept = cell->getChecked() || (owner && owner->getEndlessRewards().contains(item));
            if (owner && !kept) {
                // The diamonds are checked when the box is answered, since they may have changed
                // while it was open; having exactly the price is enough.
                if (owner->getDiamond() >= kKeepPrice) {
                    cell->setChecked(true);
                    owner->addAsset(ASSET_OP_ENDLESS_REDEEM, GameAsset(ASSET_DIAMOND, 0, -kKeepPrice), true);
                    owner->addEndlessReward(item);
                } else {
                    showCode(kCodeTooPoor);
                }
            }
            cell->release();
            item->release();
        },
        [cell, item] {
            cell->release();
            item->release();
        },
        "", "", true);
}

void TowerDoneView::closeOutEndlessRun()
{
    GameController* controller = GameController::singleton();
    MyPlayer* player = controller->getMyPlayer();
    MYLIB_CHECK_RETURN_VOID(player);
    // Sent before the game is loaded again, while the run's player with its scores is still at
    // hand.
    GameSession::singleton()->sendFinishEndless(player->getEndlessScore(), player->getKillScore(),
        player->getFloorScore(), player->getBoxScore(), player->getWishScore(), player->getBuyScore(),
        player->getSellScore(), player->getEndlessFloor());
    // A copy, so that the list and its items survive the reload and can be handed to the restored
    // player. The floor's level is read before the reload for the same reason.
    const engine::RefVector<Item> kept = player->getEndlessRewards();
    GameMap* floor = controller->getGameMap();
    const int mapLevel = floor && floor->getTemplate() ? floor->getMapLevel() : 1;
    controller->loadGame();
    // Fetched again because the pointer from before the reload must not be used any more.
    MyPlayer* restored = controller->getMyPlayer();
    MYLIB_CHECK_RETURN_VOID(restored);
    // The run can raise the highest level but not lower it: 12 before and 9 reached stays 12.
    restored->setMaxLevel(std::max(restored->getMaxLevel(), mapLevel));
    for (Item* item : kept)
        restored->addEndlessReward(item);
    restored->setDirection(Direction::DOWN);
    restored->setState(UnitState::STAND);
    restored->notifyChangeState(true, 1.0f);
    restored->setFreeSpinUsed(0);
    if (Shop* shop = controller->getShop()) {
        shop->updateAllGoods();
        shop->resetRecastCount();
        shop->updateRecastPool(false);
    }
    // The restored game, rewards included, is saved before the tower's data is deleted, so that
    // stopping between the two loses neither.
    controller->saveGame();
    controller->deleteTower();
    GameSession::singleton()->sendEnterGame(true, true, 0);
}
