/*
 * Checks the game's resource manager through its public calls: fixed lookups for colours, icons,
 * labels and bands, tables read from files, and the live services for music, pausing, mini-map
 * icons and named views. Table tests write a small file into the temporary folder, call init() and
 * read the result back through the getters, while the lookup tests need no init() at all. The
 * manager, the string table, the entity templates and the sprite frames are reached through
 * singletons, so a test has to set up or restore what it relies on. Failures are observed through
 * captured log text as well as return values.
 */
#include "src/control/ResMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/value.h"
#include "mylib/common/tools.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Hero.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/Monster.h"
#include "support/viewfixture.h"

namespace
{

// A running scene with the toolkit; the tables a test writes are found before the shipped ones.
class ResMgrTest : public testing_support::ViewFixture
{
protected:
    // A failed assertion here ends the test before its body runs, so no body sees a null res.
    // English is chosen anew for each test, which undoes the switch to Chinese that two of the
    // tests make.
    void SetUp() override
    {
        ViewFixture::SetUp();
        ASSERT_TRUE(NewLocalStringMgr::singleton()->initWithFileName("data/string.csv", "-en"));
        res = ResMgr::singleton();
    }

    // Only the test's folder is searched.
    void withoutShippedData() { engine::FileUtils::getInstance()->setSearchPaths({ _temp.path() }); }

    // The assertion returns from this helper only, which is why it must be void; the calling test
    // goes on. The new template starts with one reference held here, and release() gives it up
    // after the hand-over, leaving the entity manager to keep the template alive.
    static void addItemTemplate(unsigned id, unsigned icon)
    {
        engine::Dictionary* row = engine::Dictionary::create();
        row->setString("ID", std::to_string(id));
        row->setString("IconID", std::to_string(icon));
        auto* temp = new ConsumableTemplate();
        ASSERT_TRUE(temp->initWithDataLine(row));
        EntityMgr::singleton()->addTemplate("ItemTemplate", temp);
        temp->release();
    }

    // Flattens each cell to layer, name and number of animations, so that one comparison covers
    // content and order. A cell on layer 2 named grass with idle and sway becomes "2:grass:2".
    static std::vector<std::string> cellNames(const TileOrnament& ornament)
    {
        std::vector<std::string> names;
        for (const OrnamentCell& cell : ornament.cells)
            names.push_back(
                std::to_string(cell.layer) + ":" + cell.name + ":" + std::to_string(cell.animations.size()));
        return names;
    }

    // Borrowed from the singleton, so it is not deleted here.
    ResMgr* res = nullptr;
};

TEST_F(ResMgrTest, QualityColours)
{
    struct Case {
        int quality;
        int r, g, b;
        const char* text;
    };
    // Everything below 2, negatives included, is white, and its text is the word "def" instead of
    // three numbers. Everything from 5 up shares the last colour, as 9 shows. The text and the
    // colour come from two separate calls, so each row holds them together.
    const Case cases[] = {
        { -3, 255, 255, 255, "def" },
        { 0, 255, 255, 255, "def" },
        { 1, 255, 255, 255, "def" },
        { 2, 0, 200, 255, "0,200,255" },
        { 3, 200, 0, 255, "200,0,255" },
        { 4, 255, 200, 0, "255,200,0" },
        { 5, 230, 65, 5, "230,65,5" },
        { 9, 230, 65, 5, "230,65,5" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        const engine::Color3B colour = ResMgr::getColorWithQuality(c.quality);
        // The conversion compares plain integers, so a failure prints a number even if the channel
        // is a byte type.
        EXPECT_EQ(int(colour.r), c.r);
        EXPECT_EQ(int(colour.g), c.g);
        EXPECT_EQ(int(colour.b), c.b);
        EXPECT_EQ(ResMgr::getColorStringWithQuality(c.quality), c.text);
    }
}

TEST_F(ResMgrTest, AssetDictionariesCarryTypeIdAndCount)
{
    // The negative amount shows that a loss keeps its sign on the way out and back. All three
    // values are stored as text, the type as its number.
    const GameAsset asset(ASSET_ITEM, 400001, -3);
    engine::Dictionary* dict = ResMgr::genDictionaryWithAsset(asset);
    EXPECT_EQ(dict->valueForKey("t"), "4");
    EXPECT_EQ(dict->valueForKey("id"), "400001");
    EXPECT_EQ(dict->valueForKey("n"), "-3");
    EXPECT_EQ(ResMgr::getAssetFromDictionary(dict), asset);

    // Keys that are absent read as 0, so a dictionary with only "n" gives type 0, id 0 and amount
    // 50.
    engine::Dictionary* partial = engine::Dictionary::create();
    partial->setString("n", "50");
    EXPECT_EQ(ResMgr::getAssetFromDictionary(partial), GameAsset(0, 0, 50));

    // Another container type and a null pointer both give the default asset, and each logs one
    // failed check, hence two. The capture starts here so that nothing logged earlier is counted.
    engine::LogCapture log;
    EXPECT_EQ(ResMgr::getAssetFromDictionary(engine::Array::create()), GameAsset());
    EXPECT_EQ(ResMgr::getAssetFromDictionary(nullptr), GameAsset());
    EXPECT_EQ(log.count("check failed: dict"), 2u);
}

// An item shows its template's icon, or the icon of its ten-thousand group when that file is
// missing; a missing template counts as icon 0.
TEST_F(ResMgrTest, AssetIconsAndRichText)
{
    // Only the first item gets an icon file of its own. The second template's icon 1234567 has
    // none, which sends it to the group icon.
    _temp.write("image/icon/item-400001.png", "png");
    addItemTemplate(400001, 400001);
    addItemTemplate(700001, 1234567);
    struct Case {
        GameAsset asset;
        const char* icon;
        const char* text;
    };
    // Currencies give the bare name of a sprite frame, an "sp" tag and the plain amount; items
    // give a file path, an "img" tag and the amount after an "x". Item numbers are padded to six
    // digits. A type with no icon gives empty text for both calls, even with an amount of 5.
    const Case cases[] = {
        { GameAsset(ASSET_GOLD, 0, 120), "icon-6-1-1.png", "<sp=icon-6-1-1.png#sl=0.50>120" },
        { GameAsset(ASSET_DIAMOND, 0, 8), "icon-6-2-1.png", "<sp=icon-6-2-1.png#sl=0.50>8" },
        { GameAsset(ASSET_EXP, 0, 35), "icon-6-3-1.png", "<sp=icon-6-3-1.png#sl=0.50>35" },
        { GameAsset(ASSET_ITEM, 400001, 2), "image/icon/item-400001.png",
            "<img=image/icon/item-400001.png#sl=0.50>x2" },
        { GameAsset(ASSET_ITEM, 700001, 1), "image/icon/item-002122.png",
            "<img=image/icon/item-002122.png#sl=0.50>x1" },
        // No template: icon 0, which the shipped data draw as an empty mark.
        { GameAsset(ASSET_ITEM, 999, 1), "image/icon/item-000000.png", "<img=image/icon/item-000000.png#sl=0.50>x1" },
        { GameAsset(ASSET_NONE, 0, 5), "", "" },
        { GameAsset(7, 0, 5), "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ResMgr::getAssetIconName(c.asset), c.icon);
        EXPECT_EQ(ResMgr::getAssetString(c.asset, 0.5f), c.text);
    }
    // A second scale proves that the tag follows the argument and always has two decimals: 0.7 is
    // written 0.70.
    EXPECT_EQ(ResMgr::getAssetString(GameAsset(ASSET_GOLD, 0, 1), 0.7f), "<sp=icon-6-1-1.png#sl=0.70>1");
}

TEST_F(ResMgrTest, ChangeReasonLabels)
{
    struct Case {
        int op;
        const char* label;
    };
    // The rows 3 and 70 sit right beside the labelled 4 and 69, so a label shifted by one at
    // either end is caught. These labels do not follow the chosen language: English is active
    // here.
    const Case cases[] = { { 0, "未定义" }, { 3, "未定义" }, { 4, "任务奖励" }, { 22, "丢弃物品" }, { 32, "脚本控制" },
        { 34, "Buff祭坛" }, { 62, "开宝箱" }, { 69, "赛季奖励" }, { 70, "未定义" }, { 99, "未定义" } };
    for (const Case& c : cases)
        EXPECT_EQ(ResMgr::getAssetOpString(AssetOpType(c.op)), c.label) << c.op;
}

// The player reads a change reason in the language of the screens; in Simplified Chinese it is
// the log's own label.
TEST_F(ResMgrTest, ChangeReasonsInThePlayersLanguage)
{
    // An unknown reason is translated too, instead of giving an empty text.
    EXPECT_EQ(ResMgr::getAssetOpText(ASSET_OP_KILL_MONSTER), "Monster killed");
    EXPECT_EQ(ResMgr::getAssetOpText(AssetOpType(99)), "Undefined");
    ASSERT_TRUE(NewLocalStringMgr::singleton()->initWithFileName("data/string.csv", "-zhs"));
    // The labels exist twice, in the code and in the string table, and this loop holds both
    // together for 0 to 70, undefined numbers included. A new or reworded reason has to be changed
    // in both places.
    for (int op = 0; op <= 70; ++op)
        EXPECT_EQ(ResMgr::getAssetOpText(AssetOpType(op)), ResMgr::getAssetOpString(AssetOpType(op))) << op;
}

TEST_F(ResMgrTest, MapObjectLayoutsAndMiniMapFrames)
{
    struct Case {
        MapObjType type;
        int variant;
        const char* layout;
        const char* icon;
    };
    // The variant ends the path for types 31 and 32 (502 gives npc-502, 3 gives object-42-3), but
    // the 7 passed for type 20 leaves no trace. Layout and mini-map numbers are independent: type
    // 5 uses object-1-2 and minimap-8-1. A type may have a layout and no icon, and unknown or
    // negative types have neither.
    const Case cases[] = {
        { 0, 0, "", "" },
        { 1, 0, "ccb/object/object-3-1", "minimap-3-1.png" },
        { 5, 0, "ccb/object/object-1-2", "minimap-8-1.png" },
        { 11, 0, "ccb/object/object-6-3", "minimap-10-3.png" },
        { 20, 7, "ccb/object/object-43-0", "" },
        { 21, 0, "ccb/object/object-44-1", "" },
        { 22, 0, "ccb/object/object-45-1", "minimap-5-1.png" },
        { 31, 502, "ccb/object/npc-502", "" },
        { 32, 3, "ccb/object/object-42-3", "" },
        { 35, 0, "ccb/object/object-7-2", "minimap-12-1.png" },
        { 36, 0, "ccb/object/object-9-3", "minimap-4-3.png" },
        { 37, 0, "ccb/object/object-8-5", "minimap-11-5.png" },
        { 38, 0, "", "" },
        { -1, 0, "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The third argument is 99 throughout, and none of the expected paths contains it.
        EXPECT_EQ(ResMgr::getMapObjectRes(c.type, c.variant, 99), c.layout);
        EXPECT_EQ(ResMgr::getMapObjectIcon(c.type), c.icon);
    }
}

TEST_F(ResMgrTest, ValueBandsIncludeTheirLowerBound)
{
    struct Case {
        // The three functions share one signature, so a single table can drive them all through a
        // pointer.
        std::string (*band)(int);
        int value;
        const char* text;
    };
    // The pairs straddle the edges: 500 gold is still "0~500" and 501 starts "501~1000", so both
    // ends belong to the band. Below the first level the first band is used, and the last band is
    // open, written with nothing after the "~".
    const Case cases[] = {
        { ResMgr::getLevelRange, -2, "1" },
        { ResMgr::getLevelRange, 1, "1" },
        { ResMgr::getLevelRange, 2, "2~5" },
        { ResMgr::getLevelRange, 30, "21~30" },
        { ResMgr::getLevelRange, 31, "31~" },
        { ResMgr::getGoldRange, 500, "0~500" },
        { ResMgr::getGoldRange, 501, "501~1000" },
        { ResMgr::getGoldRange, 100000, "50001~100000" },
        { ResMgr::getGoldRange, 100001, "100001~" },
        { ResMgr::getDiamondRange, 100, "0~100" },
        { ResMgr::getDiamondRange, 601, "601~2000" },
        { ResMgr::getDiamondRange, 50001, "50001~" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.band(c.value), c.text) << c.value;
}

TEST_F(ResMgrTest, SkinTablesFromThePlayerSkinFile)
{
    // The data mix good and bad entries. Under "1-base" the key "x" is no number and "22" holds a
    // text instead of a list, so both are dropped; "junk" and the model "x" are dropped from their
    // lists without losing their neighbours. The model "3" counts although it is written as text.
    _temp.write("avatar/player-c", R"({
        "1-base": {"21": ["1-2", "6"], "x": ["9-9"], "22": "7-1"},
        "1-0-slot": ["3-1", "4", "junk"], "1-0-model": [1, 2],
        "1-6-slot": ["7-2"], "1-6-model": ["3", "x", 4],
        "1-7-slot": ["8-1"]})");
    ASSERT_TRUE(res->init());
    const SkinBaseModel& base = res->getSkinBaseModel();
    ASSERT_EQ(base.size(), 2u);
    // The map turns the file around: the file lists parts under a number, the map leads from a
    // part to that number. So "21" with "1-2" and "6" becomes two entries, both giving 21. A part
    // without a dash has attachment 1.
    EXPECT_EQ(base.at(EquipmentPart { 1, 2 }), 21);
    EXPECT_EQ(base.at(EquipmentPart { 6, 1 }), 21);
    const std::vector<EquipmentPart>& slots = res->getSkinSlots(0);
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0].slot, 3u);
    EXPECT_EQ(slots[1].slot, 4u);
    EXPECT_EQ(slots[1].attachment, 1);
    EXPECT_EQ(res->getSkinModels(0), (std::vector<int> { 1, 2 }));
    EXPECT_EQ(res->getSkinModels(6), (std::vector<int> { 3, 4 }));
    // Group 3 is absent from the file, while group 7 reads empty although the file has a
    // "1-7-slot" list. A negative group is answered with an empty list as well.
    EXPECT_TRUE(res->getSkinSlots(3).empty());
    EXPECT_TRUE(res->getSkinSlots(7).empty());
    EXPECT_TRUE(res->getSkinModels(-1).empty());

    engine::LogCapture log;
    // Well-formed JSON with a list at the top is still refused. The skins of the first init() are
    // gone afterwards, not kept, and init() itself succeeds because bad skins are only logged.
    _temp.write("avatar/player-c", "[1, 2]");
    ASSERT_TRUE(res->init());
    EXPECT_TRUE(res->getSkinBaseModel().empty());
    EXPECT_TRUE(res->getSkinSlots(0).empty());
    EXPECT_TRUE(log.contains("init skins from 'avatar/player-c' failed!"));
}

// Each row gives its cells to every position it lists; a layer word other than tile, orna and unit
// drops that cell only, and a later row of the same floor and position replaces the earlier one.
TEST_F(ResMgrTest, OrnamentsByFloorAndPosition)
{
    // In the first row the lists are matched by place: orna takes grass with idle and sway, wall
    // takes brick with x, unit takes bat with fly. Dropping wall leaves grass on layer 2 and bat
    // on layer 3. The position field is quoted because it contains commas, and its slash separates
    // the two positions "2" and "1,1;2,2".
    _temp.write("data/ornament.csv",
        "Ornaments\n"
        "Map,Layer,Name,Animations,Percent,Position\n"
        "1001,orna/wall/unit,grass/brick/bat,idle;sway/x/fly,30,\"2/1,1;2,2\"\n"
        "1001,tile,crack,glow,10,\"1,1;2,2\"\n"
        "1002,orna/tile,moss,idle,15,2\n"
        "1003,orna,,idle,5,\n");
    ASSERT_TRUE(res->init());
    MapOrnaments& first = res->getOrnamentsWithMap(1001);
    // The count is asserted before the lookups by key, since indexing a map with a missing key
    // would add an empty entry to the manager's own table.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first["2"].percent, 30);
    EXPECT_EQ(cellNames(first["2"]), (std::vector<std::string> { "2:grass:2", "3:bat:1" }));
    EXPECT_EQ(first["2"].cells[0].animations, (std::vector<std::string> { "idle", "sway" }));
    // The second row took over this position, so its 10 percent and its tile cell stand here
    // alone, while position "2" keeps the first row's 30.
    EXPECT_EQ(first["1,1;2,2"].percent, 10);
    EXPECT_EQ(cellNames(first["1,1;2,2"]), (std::vector<std::string> { "1:crack:1" }));
    // Fewer names than layers: only the first layer has a name.
    EXPECT_EQ(cellNames(res->getOrnamentsWithMap(1002)["2"]), (std::vector<std::string> { "2:moss:1" }));
    // A row with neither name nor position, and a floor that no row mentions, both give an empty
    // table.
    EXPECT_TRUE(res->getOrnamentsWithMap(1003).empty());
    EXPECT_TRUE(res->getOrnamentsWithMap(4242).empty());
}

TEST_F(ResMgrTest, TipsAreLocalisedAndKeptOncePerStart)
{
    // The rows cover a number just above the range, zero, very large negatives and a word. A text
    // key without a translation is not refused: it is kept as its own text, as the tip of NPC 7
    // shows.
    _temp.write("data/tips.csv",
        "Tips\nNPC,Content\n2,npc_tip_2_1\n8,npc_tip_1_1\n0,npc_tip_1_1\n2,npc_tip_2_2\n"
        "7,no_such_key\n-2147483648,npc_tip_1_1\n-99999999999,npc_tip_1_1\nx,npc_tip_1_1\n");
    engine::LogCapture log;
    ASSERT_TRUE(res->init());
    EXPECT_EQ(log.count("is outside 1 to 7, the record is refused"), 4u);
    EXPECT_TRUE(log.contains("tips row: NPC -2147483648 is outside 1 to 7, the record is refused"));
    EXPECT_TRUE(log.contains("tips row: NPC is not a number, read as 0"));
    const std::vector<std::string> smithy = res->getTipsWithNPC("smithy");
    ASSERT_EQ(smithy.size(), 2u);
    EXPECT_EQ(smithy[0], NewLocalStringMgr::singleton()->getString("npc_tip_2_1"));
    // An unknown key comes back unchanged, so the comparison above would also pass with no
    // translation at all; this line rules that out.
    EXPECT_NE(smithy[0], "npc_tip_2_1");
    EXPECT_EQ(res->getTipsWithNPC("roulette"), (std::vector<std::string> { "no_such_key" }));
    EXPECT_TRUE(res->getTipsWithNPC("equ_shop").empty());
    EXPECT_TRUE(res->getTipsWithNPC("nobody").empty());

    // A change of language starts the game state again: the tips come in the new language only.
    ASSERT_TRUE(NewLocalStringMgr::singleton()->initWithFileName("data/string.csv", "-zhs"));
    res->cleanup();
    ASSERT_TRUE(res->init());
    // Still 2 and not 4: the tips of the second start replace those of the first.
    ASSERT_EQ(res->getTipsWithNPC("smithy").size(), 2u);
    EXPECT_EQ(res->getTipsWithNPC("smithy")[0], NewLocalStringMgr::singleton()->getString("npc_tip_2_1"));
}

TEST_F(ResMgrTest, MissingTables)
{
    withoutShippedData();
    engine::LogCapture log;
    EXPECT_FALSE(res->init());
    // The logged text quotes the checked expression, so rewording that condition in the manager,
    // or changing its arguments, means changing these strings too.
    EXPECT_TRUE(log.contains("check failed: reader.load(\"data/ornament.csv\", ',', 1)"));
    EXPECT_TRUE(log.contains("check failed: this->initOrnaments()"));
    EXPECT_TRUE(res->getSkinSlots(0).empty());

    // A title line and a header without rows are enough for the ornaments to count as read.
    // Missing ornaments make init() fail, whereas missing tips are logged and init() still returns
    // true.
    _temp.write("data/ornament.csv", "Ornaments\nMap,Layer,Name,Animations,Percent,Position\n");
    log.clear();
    EXPECT_TRUE(res->init());
    EXPECT_TRUE(log.contains("check failed: reader.load(\"data/tips.csv\", ',', 1)"));
    EXPECT_TRUE(res->getTipsWithNPC("smithy").empty());
}

// The shipped tables read whole: every tip has its text, every ornament cell its layer, and every
// skin group its slots and models.
TEST_F(ResMgrTest, TheShippedTablesRead)
{
    // Capturing starts before init() so that a failed check in any of the loaders shows up.
    engine::LogCapture log;
    ASSERT_TRUE(res->init());
    EXPECT_FALSE(log.contains("check failed"));
    for (const char* npc : { "equ_shop", "smithy", "inlay", "market", "alchemy", "breakup", "roulette" }) {
        SCOPED_TRACE(npc);
        ASSERT_FALSE(res->getTipsWithNPC(npc).empty());
        for (const std::string& tip : res->getTipsWithNPC(npc))
            EXPECT_EQ(tip.find("npc_tip_"), std::string::npos) << tip;
    }
    for (unsigned floor : { 1001u, 1002u, 1003u, 1010u }) {
        SCOPED_TRACE(floor);
        ASSERT_FALSE(res->getOrnamentsWithMap(floor).empty());
        for (const auto& entry : res->getOrnamentsWithMap(floor)) {
            ASSERT_FALSE(entry.second.cells.empty()) << entry.first;
            for (const OrnamentCell& cell : entry.second.cells) {
                // Layers 1 to 3 stand for tile, orna and unit.
                EXPECT_GE(cell.layer, 1);
                EXPECT_LE(cell.layer, 3);
                EXPECT_FALSE(cell.name.empty());
            }
        }
    }
    EXPECT_FALSE(res->getSkinBaseModel().empty());
    for (int group = 0; group < SKIN_GROUP_COUNT; ++group) {
        EXPECT_FALSE(res->getSkinSlots(group).empty()) << group;
        EXPECT_FALSE(res->getSkinModels(group).empty()) << group;
    }
}

// The music plays what it is asked and goes back to the track before; an empty name stops it.
TEST_F(ResMgrTest, MusicGoesBackToThePreviousTrack)
{
    // The engine records its commands, so the test reads what was asked for instead of listening.
    // A track without an extension gets ".mp3", and one that has it is left alone.
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    res->playBGM("media/bgm/town", true, false);
    res->playBGM("media/bgm/tower_1.mp3", false, false);
    EXPECT_EQ(audio->currentMusic(), "media/bgm/tower_1.mp3");
    res->backBGM(true, true);
    EXPECT_EQ(audio->currentMusic(), "media/bgm/town.mp3");
    // Going back swaps the two tracks, so a second call returns to the tower.
    res->backBGM(true, true);
    EXPECT_EQ(audio->currentMusic(), "media/bgm/tower_1.mp3");
    res->playBGM("", true, false);
    EXPECT_EQ(audio->currentMusic(), "");
    // Stopping does not lose the track: the tower played before the empty name and is what comes
    // back.
    res->backBGM(false, true);
    EXPECT_EQ(audio->currentMusic(), "media/bgm/tower_1.mp3");
    // Every track started here loops, whichever flags were passed and whether it was played or
    // returned to.
    for (const auto& command : audio->commands()) {
        if (command.op == "playMusic") {
            EXPECT_TRUE(command.loop) << command.path;
        }
    }
}

// Pausing twice before a resume wakes everything that either pause stopped.
TEST_F(ResMgrTest, PausedActionsAndUpdatesResume)
{
    auto* first = engine::Node::create();
    auto* second = engine::Node::create();
    scene->addChild(first);
    scene->addChild(second);
    // An endless action keeps the node a live target for the whole test; a finished one would
    // leave nothing to pause.
    first->runAction(engine::RepeatForever::create(engine::DelayTime::create(1)));
    engine::ActionManager* actions = director->getActionManager();

    res->pauseRunningActions();
    EXPECT_TRUE(actions->isTargetPaused(first));
    // The second node starts between the pauses, so only the second pause can stop it. That pause
    // must add to the remembered targets: if it replaced them, the single resume would leave the
    // first node asleep.
    second->runAction(engine::RepeatForever::create(engine::DelayTime::create(1)));
    res->pauseRunningActions();
    EXPECT_TRUE(actions->isTargetPaused(second));
    res->resumeActions();
    EXPECT_FALSE(actions->isTargetPaused(first));
    EXPECT_FALSE(actions->isTargetPaused(second));

    int updates = 0;
    // The address of the counter serves as the key of the update, which therefore has to be
    // unscheduled before the counter goes out of scope.
    director->getScheduler()->scheduleUpdate(&updates, 0, false, [&updates](float) { ++updates; });
    res->pauseAllAnimations();
    frames(3);
    // Three frames pass without one update, and after the resume three frames give exactly three,
    // so the missed ones are not made up for.
    EXPECT_EQ(updates, 0);
    EXPECT_TRUE(actions->isTargetPaused(first));
    res->resumeAnimations();
    frames(3);
    EXPECT_EQ(updates, 3);
    EXPECT_FALSE(actions->isTargetPaused(first));
    director->getScheduler()->unscheduleUpdate(&updates);
}

TEST_F(ResMgrTest, MiniMapIcons)
{
    // A sheet of the icons' name that stands in for the shipped one, which is then not loaded. The
    // cache may hold the shipped sheet from an earlier test; the stand-in goes again at the end, so
    // that a later test reads the shipped one.
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    frames->removeSpriteFrames();
    struct ForgetFrames {
        ~ForgetFrames() { engine::SpriteFrameCache::getInstance()->removeSpriteFrames(); }
    } forget;
    ASSERT_TRUE(frames->addSpriteFramesWithText(R"({"texture": "image/empty.png", "frames": {
        "minimap-7-1.png": {"rect": [0, 0, 8, 8]}, "minimap-3-1.png": {"rect": [0, 0, 8, 8]},
        "minimap-2-3.png": {"rect": [0, 0, 8, 8]}, "minimap-1-1.png": {"rect": [0, 0, 8, 8]}}})",
        "image/map/minimap.plist"));
    ASSERT_TRUE(EntityMgr::singleton()->initTemplatesWithFile<HeroTemplate>("data/exp.csv", nullptr));

    engine::Sprite* pass = res->createPassIcon();
    ASSERT_NE(pass, nullptr);
    // The anchor is the middle of the lower edge, so an icon stands on its map point. The pass
    // lies at depth 0, under entities at 20 and the player at 40, who stays visible in a crowd.
    EXPECT_EQ(pass->getAnchorPoint(), engine::Vec2(0.5f, 0.0f));
    EXPECT_EQ(pass->getLocalZOrder(), 0);

    auto* chest = EntityMgr::singleton()->createEntity<MapObject>(0);
    chest->setObjectType(1);
    auto* block = EntityMgr::singleton()->createEntity<MapObject>(0);
    block->setObjectType(21);
    auto* monster = EntityMgr::singleton()->createEntity<Monster>(0);
    monster->setRank(3);
    MyPlayer* player = EntityMgr::singleton()->createEntity<MyPlayer>(1);
    ASSERT_NE(player, nullptr);
    struct Case {
        const char* name;
        Entity* entity;
        int z;
    };
    const Case cases[] = { { "a chest", chest, 20 }, { "a monster", monster, 20 }, { "the player", player, 40 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Sprite* icon = res->createMapEntityIcon(c.entity);
        ASSERT_NE(icon, nullptr);
        // The tag is the entity's own key, which ties an icon to its entity.
        EXPECT_EQ(icon->getTag(), int(c.entity->getIndexKey()));
        EXPECT_EQ(icon->getLocalZOrder(), c.z);
        EXPECT_EQ(icon->getAnchorPoint(), engine::Vec2(0.5f, 0.0f));
    }
    // Type 21 has an empty frame name in the layout table tested above, so there is nothing to
    // draw and the result is null, as it is for no entity.
    EXPECT_EQ(res->createMapEntityIcon(block), nullptr);
    EXPECT_EQ(res->createMapEntityIcon(nullptr), nullptr);
    monster->setRank(4);
    EXPECT_EQ(res->createMapEntityIcon(monster), nullptr);
}

// A view shown twice under one name is moved, not copied, unless its layout asks for a new one each
// time; hiding closes it and forgets the name.
TEST_F(ResMgrTest, ViewsShownByName)
{
    writeLayout("ccb/ui/note", R"({"root": {"class": "ViewNode"}})");
    writeLayout("ccb/ui/fresh", R"({"root": {"class": "ViewNode",
        "custom": [{"name": "create_new", "type": "bool", "value": true}]}})");
    // Parents are given to showViewNode by name, so both need a name and a place in the scene
    // first.
    auto* left = ViewNode::create();
    left->setName("left");
    auto* right = ViewNode::create();
    right->setName("right");
    scene->addChild(left);
    scene->addChild(right);

    ViewNode* note = res->showViewNode("hint", "ccb/ui/note", nullptr, engine::Vec2(10, 20), "left");
    ASSERT_NE(note, nullptr);
    // The extra reference keeps the node valid after it is hidden. Without it the later checks
    // could read a freed node, or a new view could reuse its address and look like the old one.
    note->retain();
    EXPECT_EQ(note->getParent(), left);
    EXPECT_EQ(note->getName(), "hint");
    EXPECT_EQ(note->getPosition(), engine::Vec2(10, 20));
    EXPECT_EQ(res->showViewNode("hint", "ccb/ui/note", "", engine::Vec2(30, 40), "right"), note);
    EXPECT_EQ(note->getParent(), right);
    EXPECT_EQ(left->getChildrenCount(), 0u);

    // With a null or empty name the layout's path becomes the name. Both calls therefore use the
    // same one, and it is the layout's create_new flag that yields a second node while the first
    // stays in place.
    ViewNode* fresh = res->showViewNode(nullptr, "ccb/ui/fresh", nullptr, engine::Vec2(), "left");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getName(), "ccb/ui/fresh");
    ViewNode* again = res->showViewNode("", "ccb/ui/fresh", nullptr, engine::Vec2(), "left");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, fresh);
    EXPECT_EQ(left->getChildrenCount(), 2u);

    res->hideViewNode("hint");
    EXPECT_EQ(note->getParent(), nullptr);
    EXPECT_NE(res->showViewNode("hint", "ccb/ui/note", nullptr, engine::Vec2(), "left"), note);
    note->release();
    // Hiding a name that is not in use does nothing.
    res->hideViewNode("nothing shown");

    engine::LogCapture log;
    // A missing layout and an unknown parent both give null; the parent is also reported as a
    // failed check.
    EXPECT_EQ(res->showViewNode("x", "ccb/ui/missing", nullptr, engine::Vec2(), "left"), nullptr);
    EXPECT_EQ(res->showViewNode("y", "ccb/ui/note", nullptr, engine::Vec2(), "nowhere"), nullptr);
    EXPECT_TRUE(log.contains("check failed: parentNode"));

    // The view forgotten for a new one stays where it is.
    res->cleanup();
    // Three views hang on the left node by now: fresh, again and the second hint. cleanup() closes
    // the two still known by name, which leaves only fresh.
    EXPECT_EQ(left->getChildrenCount(), 1u);
    EXPECT_EQ(fresh->getParent(), left);
}

} // namespace
