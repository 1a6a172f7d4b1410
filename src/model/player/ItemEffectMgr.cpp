/*
 * Carries out the effect of using a consumable from its template id. The central method looks up
 * the player, template and map, branches on the template's usage number and either acts at once or
 * hands over to a helper for buffs, teleport, bottles or lottery boxes. Results are numeric codes:
 * 0 means the effect took place, anything else names the reason it did not, and 8 means a dialog
 * still has to be answered. Nothing here takes the used unit out of the package, so callers must
 * act on the code. Lottery boxes draw from the text tables below or, for other box types, from the
 * scripts.
 */
#include "src/model/player/ItemEffectMgr.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/seams.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/RecipeTemplate.h"
#include "src/model/skill/EquipEffect.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/view/frame/MessageView.h"

namespace
{

// Null until the first singleton() call and again after destroySingleton().
ItemEffectMgr* s_item_effect_mgr = nullptr;

// The prize tables of box types 1 to 20 in draw order, one text per box, prizes separated by
// blanks: "<item id>x<count>:<weight>", "d<diamonds>:<weight>" or "g<gold>:<weight>".
const char* const kLotteryTables[LOTTERY_BOX_LAST] = {
    // box 1, total 100
    "129011x1:2 400154x1:3 400150x3:5 400170x2:3 400171x2:3 400172x2:3 400132x2:3 400122x5:4 "
    "400112x20:4 400121x20:5 400111x50:5 400160x2:6 400161x2:6 400162x2:6 400163x2:6 400164x2:6 "
    "400165x2:6 400052x1:4 400023x1:5 400024x1:5 400025x1:5 400105x2:5",
    // box 2, total 100
    "129012x1:2 400154x1:3 400150x3:5 400170x2:3 400171x2:3 400172x2:3 400132x2:3 400122x5:4 "
    "400112x20:4 400121x20:5 400111x50:5 400160x2:6 400161x2:6 400162x2:6 400163x2:6 400164x2:6 "
    "400165x2:6 400052x1:4 400023x1:5 400024x1:5 400025x1:5 400105x2:5",
    // box 3, total 1000
    "119013x1:10 209013x1:10 219013x1:20 229013x1:20 239013x1:20 249013x1:20 400154x1:50 "
    "400150x5:50 400131x2:30 400130x5:40 400122x5:40 400121x10:70 400112x15:70 400111x30:70 "
    "400160x2:50 400161x2:50 400162x2:50 400163x2:50 400164x2:50 400165x2:50 400170x1:30 "
    "400171x1:30 400172x1:30 400173x1:30 400174x1:30 400175x1:30",
    // box 4, total 1000
    "119014x1:10 209014x1:10 219014x1:20 229014x1:20 239014x1:20 249014x1:20 400154x1:50 "
    "400150x5:50 400131x2:30 400130x5:40 400122x5:40 400121x10:70 400112x15:70 400111x30:70 "
    "400160x2:50 400161x2:50 400162x2:50 400163x2:50 400164x2:50 400165x2:50 400170x1:30 "
    "400171x1:30 400172x1:30 400173x1:30 400174x1:30 400175x1:30",
    // box 5, total 1000
    "d3000:1 d1200:19 d900:30 d750:50 d600:100 d450:300 d300:500",
    // box 6, total 100
    "d40:100",
    // box 7, total 100
    "323000x1:1 323001x1:1 323002x1:1 323003x1:1 323004x1:1 322000x1:2 322001x1:2 322002x1:2 "
    "322003x1:2 322004x1:2 321000x1:5 321001x1:5 321002x1:5 321003x1:5 321004x1:5 400131x2:2 "
    "400130x5:2 400122x5:5 400121x10:5 400112x15:5 400111x30:5 400160x2:4 400161x2:4 400162x2:4 "
    "400163x2:4 400164x2:4 400165x2:4 400170x1:2 400171x1:2 400172x1:2 400173x1:2 400174x1:2 "
    "400175x1:2",
    // box 8, total 1000
    "119018x1:10 209018x1:10 219018x1:20 229018x1:20 239018x1:20 249018x1:20 400154x1:50 "
    "400150x5:50 400131x2:30 400130x5:40 400122x5:40 400121x10:70 400112x15:70 400111x30:70 "
    "400160x2:50 400161x2:50 400162x2:50 400163x2:50 400164x2:50 400165x2:50 400170x1:30 "
    "400171x1:30 400172x1:30 400173x1:30 400174x1:30 400175x1:30",
    // box 9, total 100
    "610014x1:1 610010x1:5 610011x1:5 610012x1:5 610013x1:5 400131x2:2 400130x5:4 400122x5:27 "
    "400121x10:5 400112x15:5 400111x30:30 400160x1:1 400161x1:1 400162x1:1 400163x1:1 400164x1:1 "
    "400165x1:1",
    // box 10, total 1600
    "129011x1:8 129012x1:8 119013x1:8 119014x1:8 209000x1:8 209010x1:8 209013x1:8 209014x1:8 "
    "219000x1:5 229000x1:5 239000x1:5 249000x1:5 219010x1:5 229010x1:5 239010x1:5 249010x1:5 "
    "219013x1:5 229013x1:5 239013x1:5 249013x1:5 219014x1:5 229014x1:5 239014x1:5 249014x1:5 "
    "400131x2:16 400130x5:30 400122x5:30 400121x10:60 400112x15:60 400111x30:60 400160x2:150 "
    "400161x2:150 400162x2:150 400163x2:150 400164x2:150 400165x2:150 400170x1:50 400171x1:50 "
    "400172x1:50 400173x1:50 400174x1:50 400175x1:50",
    // box 11, total 400
    "119021x1:4 219021x1:4 209021x1:5 229021x1:5 239021x1:5 249021x1:5 400131x2:6 400130x5:9 "
    "400122x5:12 400121x10:25 400112x15:25 400111x30:25 400160x2:30 400161x2:30 400162x2:30 "
    "400163x2:30 400164x2:30 400165x2:30 400170x1:15 400171x1:15 400172x1:15 400173x1:15 "
    "400174x1:15 400175x1:15",
    // box 12, total 10000
    "d128000:1 d51200:99 d25600:9900",
    // box 13, total 5
    "321000x1:1 321001x1:1 321002x1:1 321003x1:1 321004x1:1",
    // box 14, total 10000
    "d5000:1 610015x1:60 610016x1:60 610017x1:60 610018x1:20 400131x2:49 400130x5:100 "
    "400122x5:250 400121x10:300 400112x15:300 400111x30:1500 400160x1:50 400161x1:50 400162x1:50 "
    "400163x1:50 400164x1:50 400165x1:50 g1000:7000",
    // box 15, total 10000
    "d1000:1 610019x1:60 610020x1:60 610021x1:60 610022x1:20 400131x2:49 400130x5:100 "
    "400122x5:250 400121x10:300 400112x15:300 400111x30:1500 400160x1:50 400161x1:50 400162x1:50 "
    "400163x1:50 400164x1:50 400165x1:50 g1000:7000",
    // box 16, total 10140
    "610041x1:200 400150x1:300 400131x2:40 400130x5:90 400122x5:230 400121x10:290 400112x15:290 "
    "400111x30:1460 400160x1:40 400161x1:40 400162x1:40 400163x1:40 400164x1:40 400165x1:40 "
    "g1000:5000 g3000:2000",
    // box 17, total 10140
    "610040x1:200 400150x1:300 400131x2:40 400130x5:90 400122x5:230 400121x10:290 400112x15:290 "
    "400111x30:1460 400160x1:40 400161x1:40 400162x1:40 400163x1:40 400164x1:40 400165x1:40 "
    "g1000:5000 g3000:2000",
    // box 18, total 100
    "610043x1:5 610044x1:5 610045x1:5 610046x1:5 610047x1:1 400131x2:2 400130x5:4 400122x5:27 "
    "400121x10:5 400112x15:5 400111x30:30 400160x1:1 400161x1:1 400162x1:1 400163x1:1 400164x1:1 "
    "400165x1:1",
    // box 19, total 10000
    "209067x1:20 219067x1:40 239067x1:40 229067x1:100 249067x1:100 400150x1:300 400131x2:30 "
    "400130x5:80 400122x5:220 400121x10:280 400112x15:280 400111x30:1270 400160x1:40 400161x1:40 "
    "400162x1:40 400163x1:40 400164x1:40 400165x1:40 g3000:2000 g1000:5000",
    // box 20, total 10000
    "209068x1:20 219068x1:40 239068x1:40 229068x1:100 249068x1:100 400150x1:300 400131x2:30 "
    "400130x5:80 400122x5:220 400121x10:280 400112x15:280 400111x30:1270 400160x1:40 400161x1:40 "
    "400162x1:40 400163x1:40 400164x1:40 400165x1:40 g3000:2000 g1000:5000",
};

// One prize of a table text; false for a text that is no prize.
bool readPrize(const std::string& text, GameAsset* prize, int* weight)
{
    // The item form is tried first: "400150x3:5" gives id 400150, count 3 and weight 5. It cannot
    // match a text starting with a letter, because %u needs a number there.
    unsigned id = 0;
    int count = 0;
    int amount = 0;
    if (std::sscanf(text.c_str(), "%ux%d:%d", &id, &count, weight) == 3) {
        *prize = GameAsset(ASSET_ITEM, id, count);
        return true;
    }
    // The first letter picks the currency and is skipped for the numbers, so "d3000:1" gives 3000
    // diamonds with weight 1. An empty text has a null character at index 0 and ends as
    // ASSET_NONE. The outputs are written only for a text that fits one form completely.
    const int type = text[0] == 'd' ? ASSET_DIAMOND : text[0] == 'g' ? ASSET_GOLD : ASSET_NONE;
    if (type == ASSET_NONE || std::sscanf(text.c_str() + 1, "%d:%d", &amount, weight) != 2)
        return false;
    *prize = GameAsset(type, 0, amount);
    return true;
}

} // namespace

ItemEffectMgr* ItemEffectMgr::singleton()
{
    if (!s_item_effect_mgr)
        s_item_effect_mgr = new ItemEffectMgr();
    return s_item_effect_mgr;
}

// The pointer is cleared after the release, so a later singleton() call builds a new manager
// instead of returning the released one.
void ItemEffectMgr::destroySingleton()
{
    if (s_item_effect_mgr) {
        s_item_effect_mgr->release();
        s_item_effect_mgr = nullptr;
    }
}

// Parses the box's table anew on each call. A box type outside the tables gives an empty set, and
// the range check must come first because the type minus 1 is the array index.
ProbabilitySet<GameAsset> ItemEffectMgr::getLotteryPrizes(int boxType)
{
    ProbabilitySet<GameAsset> prizes;
    if (boxType < LOTTERY_BOX_FIRST || boxType > LOTTERY_BOX_LAST)
        return prizes;
    // The literals of one box are joined by the compiler into a single string, so each literal but
    // the last needs its trailing blank, or two prizes would run together. Texts that are no prize
    // are passed over. Box 6, "d40:100", yields a single entry of 40 diamonds with weight 100.
    for (const std::string& text : SplitString(kLotteryTables[boxType - 1], ' ')) {
        GameAsset prize;
        int weight = 0;
        if (readPrize(text, &prize, &weight))
            prizes.addData(prize, weight);
    }
    return prizes;
}

// Checks come before effects in each branch, so a refusal there leaves the player unchanged. Among
// the codes, 251 refuses a usage that needs the tower, 256 one that is barred inside it, 254 one
// the current map does not allow, and 2 stands for a missing player or template. The done callback
// is used by the skill reset alone; the other usages report through the return value.
int ItemEffectMgr::use(unsigned templateId, bool* closeView, std::function<void(bool, int)> done)
{
    GameController* controller = GameController::singleton();
    MyPlayer* player = controller->getMyPlayer();
    auto* temp = EntityMgr::singleton()->getTemplate<ConsumableTemplate>(templateId);
    if (!player || !temp)
        return 2;
    GameMap* map = controller->getGameMap();
    // Null when there is no map as well as when the map has no template, so a branch that has
    // checked mapTemp may also use map without a test of its own.
    MapTemplate* mapTemp = map ? map->getTemplate() : nullptr;
    const bool inTower = controller->isInTower();
    const int param = temp->getParam();
    // Collected locally and handed to the caller at the end, so that closeView is written only
    // when the use succeeded.
    bool close = false;
    int code = 0;
    switch (temp->getUsage()) {
    case ITEM_USAGE_FLOOR_BUFF:
    case ITEM_USAGE_TOWER_BUFF:
        code = useBuff(player, temp);
        break;
    case ITEM_USAGE_OPEN_MAP:
        if (!inTower)
            return 251;
        if (!mapTemp || !mapTemp->isNormalMap())
            return 254;
        // An already opened map answers 249 before anything is changed, so the item is not spent
        // for nothing.
        if (map->isOpened())
            return 249;
        map->setOpened(true);
        MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_OPEN_MAP"), nullptr);
        break;
    case ITEM_USAGE_TELEPORT:
        if (!inTower)
            return 251;
        if (!mapTemp || mapTemp->getMapConType() != MAP_CON_NORMAL)
            return 254;
        code = useTeleport(player, map, &close);
        break;
    // Works inside and outside the tower; only an amount below 1 is refused, with 6.
    case ITEM_USAGE_EXP:
        if (param < 1)
            return 6;
        player->addAsset(ASSET_OP_USE_ITEM, GameAsset(ASSET_EXP, 0, param), true);
        controller->notifyObtainBaseAsset(param, 0, 0);
        break;
    case ITEM_USAGE_AREA_KILL:
        if (!inTower)
            return 251;
        if (!mapTemp || mapTemp->getMapConType() != MAP_CON_NORMAL)
            return 254;
        // Maps with ids 500 to 999 are excluded even if their type is MAP_CON_NORMAL; 499 and 1000
        // pass.
        if (mapTemp->getID() >= 500 && mapTemp->getID() <= 999)
            return 254;
        controller->dealAreaKill();
        break;
    case ITEM_USAGE_RECIPE:
        if (inTower)
            return 256;
        // The sign is tested before the cast: a parameter of -1 would otherwise be looked up as
        // recipe 4294967295.
        if (param < 0 || !EntityMgr::singleton()->getTemplate<RecipeTemplate>(unsigned(param)))
            return 2;
        if (player->isOwnRecipe(unsigned(param), nullptr))
            return 262;
        // Reached only for a known recipe that the player does not own yet, since an owned one has
        // answered 262.
        player->addRecipe(unsigned(param), true);
        break;
    case ITEM_USAGE_RED_BOTTLE:
    case ITEM_USAGE_BLUE_BOTTLE:
    case ITEM_USAGE_BOTH_BOTTLES:
        if (!inTower)
            return 251;
        code = useBottles(player, temp);
        break;
    case ITEM_USAGE_MAP_OBJECT: {
        if (!inTower)
            return 251;
        // The template's parameter goes both into the creation and onto the finished object. No
        // map and no object created end in the same code 250, and the object gets its parameter
        // before the controller is told of its index key.
        MapObject* object = map ? map->addRandomObject(32, param, player->getTilePos()) : nullptr;
        if (!object)
            return 250;
        object->setParam(param);
        controller->notifyAddMapObject(object->getIndexKey());
        break;
    }
    case ITEM_USAGE_RESET_SKILL: {
        // The reset waits for the player's answer; the item goes only when the reset took place.
        const std::string sound = temp->getUseSound();
        // Both callbacks run after this method may have returned, so they capture copies of done
        // and the sound name rather than the template or locals by reference. Confirming reports
        // done(true, result), where result is the reset's own code and the sound plays only for 0;
        // cancelling reports done(false, 0).
        MessageView::showWithConfirmCancel(
            NewLocalStringMgr::singleton()->getString("package_035"), "",
            [done, sound] {
                const int result = GameController::singleton()->feedbackResetSkill();
                if (result == 0 && !sound.empty())
                    AudioMgr::singleton()->playSound(sound, false, 0, 0, 0, 1.0f, 0.0f, 1.0f);
                if (done)
                    done(true, result);
            },
            [done] {
                if (done)
                    done(false, 0);
            },
            "", "", true);
        // Tells the caller that the outcome is still open. The shared ending below is skipped, so
        // closeView stays untouched and the use sound is left to the confirm callback.
        return 8;
    }
    case ITEM_USAGE_LOTTERY_BOX:
        if (inTower)
            return 256;
        // A full package refuses the box before the draw, whatever the prize would have been, even
        // diamonds or gold. The drawn prize is checked once more in useLotteryBox().
        if (player->isPackageFull())
            return 200;
        code = useLotteryBox(param);
        break;
    default:
        // Pet summons (12) and unknown usages cannot be used this way.
        return 250;
    }
    // Failures of the helpers leave here, before closeView is written and before the sound is
    // played.
    if (code != 0)
        return code;
    if (closeView)
        *closeView = close;
    if (!temp->getUseSound().empty())
        AudioMgr::singleton()->playSound(temp->getUseSound(), false, 0, 0, 0, 1.0f, 0.0f, 1.0f);
    return 0;
}

// Adds up to two effects to the player, all marked with the template id as their buff id. That
// mark is what the check for 253 looks for, so the same item cannot be used again while its buff
// lasts, whereas a different template passes that check.
int ItemEffectMgr::useBuff(MyPlayer* player, ConsumableTemplate* temp)
{
    if (!GameController::singleton()->isInTower())
        return 251;
    if (player->hasEffectWithBuffID(temp->getID()))
        return 253;
    for (int index = 0; index < 2; ++index) {
        const unsigned affix = temp->getAffixID(index);
        // The affix columns are filled from the front: a 0 ends the list, so ids of 0 and 5 would
        // add nothing.
        if (affix == 0)
            break;
        int p1 = 0;
        int p2 = 0;
        // The scripts work out both parameters from the item's id, type, quality and affix; they
        // stay 0 if the call does not set them.
        ScriptMgr::singleton()->calItemAffix(temp->getID(), temp->getType(), temp->getQuality(), affix, &p1, &p2);
        EquipEffect* effect = EquipEffect::create(affix, p1, p2);
        if (!effect)
            continue;
        // The mark has to be set before the effect is handed over, so that the player receives it
        // complete. The flag in the next call tells floor buffs (true) from tower buffs (false).
        effect->setBuffID(temp->getID());
        player->addItemBuff(effect, temp->getUsage() == ITEM_USAGE_FLOOR_BUFF);
    }
    GameController::singleton()->notifyPlayerAttribChange();
    GameController::singleton()->notifyBodyEffect("pe-3-6-1", player->getIndexKey(), "", "");
    return 0;
}

// Moves the player to a random road tile at some distance. Expects a map that is not null, which
// use() ensures through its template check. Answers 255 when no candidate accepts the player, and
// asks for the view to be closed only after a successful move.
int ItemEffectMgr::useTeleport(MyPlayer* player, GameMap* map, bool* closeView)
{
    const TileCoord own = player->getTilePos();
    const TileCoord low = map->getMinTile();
    const TileCoord high = map->getMaxTile();
    // The wanted distance is 10 steps, or half the shorter map side if that is less, so a small
    // map still has tiles far enough away. With columns 0 to 14 and rows 0 to 30 it is min(14, 30)
    // / 2 = 7.
    const int reach = std::min(10, std::min(high.col - low.col, high.row - low.row) / 2);
    // Distance is counted as columns plus rows: with a reach of 7, a tile 5 columns and 2 rows
    // away qualifies, one 4 and 2 away does not.
    std::vector<TileCoord> tiles = map->getRoads([own, reach](const TileCoord& tile) {
        return std::abs(tile.col - own.col) + std::abs(tile.row - own.row) >= reach;
    });
    const std::size_t n = tiles.size();
    // A Fisher-Yates shuffle: position i swaps with a random position from i to n - 1. The
    // condition is written as i + 1 < n because n - 1 would wrap around to a huge number for an
    // empty list.
    for (std::size_t i = 0; i + 1 < n; ++i)
        std::swap(tiles[i], tiles[i + engine::arc4random() % (n - i)]);
    for (auto it = tiles.rbegin(); it != tiles.rend(); ++it) {
        // On a map so narrow that the reach is 0, the player's own tile passes the filter and has
        // to be skipped here.
        if (*it == own)
            continue;
        if (player->teleportTo(*it)) {
            *closeView = true;
            return 0;
        }
    }
    return 255;
}

// Refuses with 205 only when no colour the item fills has room. With red full and blue not, a red
// bottle is refused, but a bottle for both is accepted and calls addBottle() for each colour.
int ItemEffectMgr::useBottles(MyPlayer* player, ConsumableTemplate* temp)
{
    const int usage = temp->getUsage();
    const bool red = usage == ITEM_USAGE_RED_BOTTLE || usage == ITEM_USAGE_BOTH_BOTTLES;
    const bool blue = usage == ITEM_USAGE_BLUE_BOTTLE || usage == ITEM_USAGE_BOTH_BOTTLES;
    // Indexed by the bottle colour, so BOTTLE_RED and BOTTLE_BLUE must stay 0 and 1.
    int limits[2];
    player->getBottleLimit(limits);
    const bool redRoom = player->getBottle(BOTTLE_RED) < limits[BOTTLE_RED];
    const bool blueRoom = player->getBottle(BOTTLE_BLUE) < limits[BOTTLE_BLUE];
    if (!((red && redRoom) || (blue && blueRoom)))
        return 205;
    GameController* controller = GameController::singleton();
    if (red) {
        player->addBottle(BOTTLE_RED, temp->getParam());
        controller->notifyObtainBottle(BOTTLE_RED, 0);
    }
    if (blue) {
        player->addBottle(BOTTLE_BLUE, temp->getParam());
        controller->notifyObtainBottle(BOTTLE_BLUE, 0);
    }
    controller->notifyPlayerAssetChange();
    return 0;
}

// Draws one prize and gives it to the player. Types 1 to 20 use the tables, the others ask the
// scripts, which also get the player's luck and level. An empty draw ends with 2 before anything
// is given.
int ItemEffectMgr::useLotteryBox(int boxType)
{
    GameController* controller = GameController::singleton();
    MyPlayer* player = controller->getMyPlayer();
    if (!player)
        return 2;
    GameAsset prize;
    if (boxType >= LOTTERY_BOX_FIRST && boxType <= LOTTERY_BOX_LAST)
        prize = getLotteryPrizes(boxType).drawValue();
    else
        prize = ScriptMgr::singleton()->getRandBoxGameAsset(boxType, player->getFinLuck(), player->getLevel());
    if (prize.type == ASSET_NONE)
        return 2;
    // An item prize that the bag cannot take keeps the box: the caller uses it up only on 0.
    int code = player->checkObtainAssets({ prize });
    // The prize is added only after the check has passed, and a failure of the adding itself is
    // returned just the same.
    if (code == 0)
        code = player->addAsset(ASSET_OP_OPEN_LOTTERY_BOX, prize, true);
    if (code != 0)
        return code;
    // Only prizes other than items, such as gold or diamonds, are announced from here.
    if (prize.type != ASSET_ITEM)
        controller->notifyObtainAsset(prize);
    return 0;
}
