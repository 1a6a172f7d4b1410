/*
 * Checks the numbers that ScriptMgr gets from Lua formulas for equipment, items, shop goods and
 * blind boxes, and what it gives when an answer cannot be used. The script defines the formulas
 * and saves some of the tables it receives in globals. The fixture loads it before each test; a
 * test then builds its pieces, gems or shop rows, makes the calls, and reads the results, the
 * captured log, or the saved globals through eval. A global holds only what the latest call
 * stored, so an eval has to come after the call it inspects and before the next one.
 */
#include "src/control/ScriptMgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/value.h"
#include "src/model/player/Goods.h"
#include "src/model/player/GoodsTemplate.h"
#include "src/model/player/PlayerFixture.h"

namespace
{

using player_fixture::PlayerFixture;

// Each formula misbehaves on a marker argument so that its default can be seen; the tables the
// formulas receive are kept in globals for the test to read.
const char* const kScript = R"(
function CalEquipmentAttrib(e, id)
  if id == 9 then error("attrib broke") end
  seen = e
  return e.attr_lv * 10 + id
end
function CalEquipmentAffix(e, id)
  if id == 9 then return "many", nil end
  if id == 23 then return nil, 7 end
  return id * 2, e.attr_lv
end
function CalEquipmentSpecial(t, id) return t + id, 2.9 end
function CalEquipmentScore(e)
  if e.attr_lv == 13 then error("score broke") end
  if e.attr_lv == 14 then return "high" end
  return e.quality * 100 + #e.affix
end
function CalEquipmentSellGold(e) return e.inte_lv * 3 end
function CalBreakupMaterial(e)
  if e.attr_lv == 13 then return 400030.5, "x" end
  return 400030, 3.9
end
function CalItemAffix(t, ty, q, a)
  item_args = { t, ty, q, a }
  if a == 9 then return 1 end
  return q * 10, a
end
function CalShopGoodsPrice(g, id, stack, item)
  shop_args = { g, id, stack }
  shop_item = item
  if price == "error" then error("price broke") end
  return 1, price
end
function CalRecastPool(n, lv)
  if n == 0 then return 5, 1 end
  if n == 9 then error("pool broke") end
  return { { id = 5, p1 = n, p2 = lv }, { id = 9, p1 = 1.5, p2 = 0 }, { id = 23, p1 = 3, p2 = 4 } }, n * 10
end
function OpenBlindBox(t, luck, lv)
  if t == 21 then return { type = 1, num = luck + lv } end
  if t == 22 then return { type = 4, id = 400030, num = 2 } end
  return nil
end
)";

class ItemFormulaTest : public PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        startScripts(kScript);
        mgr = ScriptMgr::singleton();
    }

    // Builds a shop row from text columns and registers it, so that createEntity<Goods> can find
    // it by ID. The caller gets no reference of its own: the function gives up its reference
    // before returning, so the pointer is good only as long as EntityMgr holds the template.
    static GoodsTemplate* addGoodsRow(const std::string& id, const std::string& type, const std::string& item,
        const std::string& stack, const std::string& cost)
    {
        engine::Dictionary* row = engine::Dictionary::create();
        row->setString("ID", id);
        row->setString("type", type);
        row->setString("itemid", item);
        row->setString("stack", stack);
        row->setString("cost", cost);
        auto* temp = new GoodsTemplate();
        EXPECT_TRUE(temp->initWithDataLine(row));
        EntityMgr::singleton()->addTemplate("GoodsTemplate", temp);
        temp->release();
        return temp;
    }

    ScriptMgr* mgr = nullptr;
};

TEST_F(ItemFormulaTest, TheEquipmentTableListsAffixesThenTheLastEffectOfEachGem)
{
    Equipment* piece = makePiece(20);
    piece->addBaseEffect(EquipEffect::create(5, 40, 0));
    // p1 equals the id here, so a field read from the wrong affix would show up as a different
    // number.
    for (unsigned id : { 1u, 3u, 4u })
        piece->addAffix(EquipEffect::create(id, int(id), 0));
    piece->setIntensifyLevel(6);
    piece->setAttribLevel(7);
    // The gem's affix comes from the scripts; its special effect is written last and stays.
    engine::Dictionary* gemRecord = engine::Dictionary::create();
    gemRecord->setString("id", "501");
    gemRecord->setString("tp", "43");
    gemRecord->setString("num", "1");
    gemRecord->setString("spec", "23,6,0");
    Item* gem = Item::createWithSaveData(gemRecord);
    ASSERT_NE(gem, nullptr);
    // Socket index 1 is filled and index 0 stays empty. After the three affixes, Lua slot 4
    // belongs to socket 0 and slot 5 to socket 1, so the gem has to appear at affix[5] with a gap
    // before it.
    piece->inlayGemWithIndex(dynamic_cast<Consumable*>(gem), 1);

    // Attribute level 7 and id 5 give 7 * 10 + 5 = 75. This call also fills the global that the
    // table below reads, so it must run first.
    EXPECT_EQ(mgr->calEquipmentAttrib(piece, 5), 75);
    struct Field {
        const char* expression;
        const char* expected;
    };
    // Expected values are text because eval answers in text. The affixes are checked slot by slot
    // and not by length, since Lua's # is not reliable for a table with a nil in the middle.
    const Field fields[]
        = { { "seen.id", "20" }, { "seen.type", "20" }, { "seen.quality", "2" }, { "seen.is_fashion", "false" },
              { "seen.inte_lv", "6" }, { "seen.attr_lv", "7" }, { "seen.count", "1" }, { "seen.base_hp", "40" },
              { "seen.base_def", "0" }, { "#seen.base", "1" }, { "seen.base[1].p1", "40" }, { "seen.affix[3].id", "4" },
              { "seen.affix[4]", "nil" }, { "seen.affix[5].id", "23" }, { "seen.affix[5].p1", "6" } };
    for (const Field& f : fields)
        EXPECT_EQ(eval(f.expression), f.expected) << f.expression;
}

TEST_F(ItemFormulaTest, NumbersOfAPieceAndTheirDefaults)
{
    Equipment* piece = makePiece(10);
    piece->setAttribLevel(3);
    piece->setIntensifyLevel(2);
    Equipment* hat = makePiece(40);
    hat->setAttribLevel(1);
    struct Case {
        const char* name;
        std::function<int()> call;
        int expected;
        // Tells apart the two ways to reach a default: a raised error is logged as a call error,
        // while a returned value of the wrong type gives the same default without that line.
        bool logsCallError;
    };
    // Order matters: the last two cases change the attribute level of the shared piece, so the
    // cases that need level 3 stand before them. With levels 3 and 2, the attribute is 3 * 10 + 4
    // = 34 and the gold 2 * 3 = 6; the score 200 is quality 2 times 100 with no affixes.
    const std::vector<Case> cases = {
        { "attribute", [&] { return mgr->calEquipmentAttrib(piece, 4); }, 34, false },
        { "attribute error", [&] { return mgr->calEquipmentAttrib(piece, 9); }, 0, true },
        // A costume's resistances take a fifth, rounded up: 22 gives 5, 25 gives 5.
        { "costume resistance", [&] { return mgr->calEquipmentAttrib(hat, 12); }, 5, false },
        { "costume other", [&] { return mgr->calEquipmentAttrib(hat, 16); }, 26, false },
        { "score", [&] { return mgr->calEquipmentScore(piece); }, 200, false },
        { "sell gold", [&] { return mgr->calEquipmentSellGold(piece); }, 6, false },
        { "score error",
            [&] {
                piece->setAttribLevel(13);
                return mgr->calEquipmentScore(piece);
            },
            1, true },
        { "score not a number",
            [&] {
                piece->setAttribLevel(14);
                return mgr->calEquipmentScore(piece);
            },
            1, false },
    };
    lua_State* L = mgr->getLuaState();
    SetOutputMask(0xff000000u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        // The stack height is compared around the call, so a formula that leaves a result or an
        // error message on the Lua stack fails here, on the error path too.
        const int top = lua_gettop(L);
        EXPECT_EQ(c.call(), c.expected);
        EXPECT_EQ(lua_gettop(L), top);
        EXPECT_EQ(log.contains("call error: "), c.logsCallError);
    }

    piece->setAttribLevel(3);
    // The fractional count 3.9 is cut to 3. At level 13 the id is 400030.5 and the count is a
    // string, so both become 0, yet the asset type stays ASSET_ITEM.
    EXPECT_EQ(mgr->calBreakupMaterial(piece), GameAsset(ASSET_ITEM, 400030, 3));
    piece->setAttribLevel(13);
    EXPECT_EQ(mgr->calBreakupMaterial(piece), GameAsset(ASSET_ITEM, 0, 0));
}

TEST_F(ItemFormulaTest, PairsWriteOnlyTheNumbersTheScriptGives)
{
    Equipment* piece = makePiece(10);
    piece->setAttribLevel(4);
    struct Case {
        unsigned id;
        int written;
        int p1;
        int p2;
    };
    // The return value counts the numbers written but does not say which slots: for id 23 the
    // script gives nil and 7, so the result is 1 and only out[1] changes. The -1 start values make
    // an untouched slot visible.
    for (const Case& c : { Case { 5, 2, 10, 4 }, Case { 9, 0, -1, -1 }, Case { 23, 1, -1, 7 } }) {
        SCOPED_TRACE(c.id);
        int out[2] = { -1, -1 };
        EXPECT_EQ(mgr->calEquipmentAffix(piece, c.id, out), c.written);
        EXPECT_EQ(out[0], c.p1);
        EXPECT_EQ(out[1], c.p2);
    }
    int special[2] = { 0, 0 };
    // 0 + 23 gives 23, and 2.9 is cut to 2.
    EXPECT_EQ(mgr->calEquipmentSpecial(0, 23, special), 2);
    EXPECT_EQ(special[0], 23);
    EXPECT_EQ(special[1], 2);

    int p1 = -1;
    int p2 = -1;
    mgr->calItemAffix(503, 47, 2, 5, &p1, &p2);
    EXPECT_EQ(p1, 20);
    EXPECT_EQ(p2, 5);
    // Type 47 reaches the scripts as 42.
    EXPECT_EQ(eval("item_args[2]"), "42");
    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    // Affix 9 makes the script return the single number 1. Unlike calEquipmentAffix, this call
    // writes both numbers or neither, so p1 stays 20 from the call before and does not become 1.
    mgr->calItemAffix(503, 43, 2, 9, &p1, &p2);
    EXPECT_EQ(p1, 20);
    EXPECT_EQ(p2, 5);
    EXPECT_TRUE(log.contains("call error: CalItemAffix of affix 9 gave no two numbers"));
}

TEST_F(ItemFormulaTest, DiamondPricesAreAFifteenthRoundedUpToTens)
{
    addGoodsRow("1", "4", "500", "3", "1;0;0");
    addGoodsRow("2", "1", "0", "500", "2;0;0");
    struct Case {
        unsigned row;
        const char* price;
        GameAsset expected;
    };
    // The script answers with type 1. Row 1 has cost type 1 and keeps the price; row 2 has cost
    // type 2 and gets it converted. The fraction of the fifteenth is dropped before rounding to
    // tens: 160 / 15 is 10 and stays 10, while 165 / 15 is 11 and becomes 20.
    const Case cases[] = { { 1, "160", { 1, 0, 160 } }, { 2, "160", { 2, 0, 10 } }, { 2, "165", { 2, 0, 20 } },
        { 2, "30", { 2, 0, 10 } }, { 2, "0", { 2, 0, 0 } }, { 2, "error", { 0, 0, 0 } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + c.price);
        // Numbers go in as Lua number literals; the word error needs quotes to be a string that
        // the script can compare.
        runLua(std::string("price = ") + (c.price[0] == 'e' ? "'error'" : c.price));
        // Each case asks a newly created Goods, so its answer cannot be a price worked out for an
        // earlier case.
        Goods* goods = EntityMgr::singleton()->createEntity<Goods>(c.row);
        ASSERT_NE(goods, nullptr);
        EXPECT_EQ(goods->getCost(), c.expected);
    }
    // The scripts see the row, the item and its stack, and the item's table.
    EXPECT_EQ(eval("shop_args[1]"), "2");
    // Row 2 names item 0, so there is no item table to pass. The last case raised an error, but
    // the script saves its arguments before that, so they can still be read.
    EXPECT_EQ(eval("shop_item"), "nil");
    runLua("price = 5");
    EntityMgr::singleton()->createEntity<Goods>(1)->getCost();
    // The item table's count is the row's stack of 3, not 1.
    EXPECT_EQ(eval("shop_args[2] .. '/' .. shop_args[3] .. '/' .. shop_item.count"), "500/3/3");
}

TEST_F(ItemFormulaTest, RecastPoolRowsAndCost)
{
    int cost = -1;
    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    std::vector<EffectRow> rows = mgr->calRecastPool(2, &cost);
    // The row whose p1 is no integer is left out.
    ASSERT_EQ(rows.size(), 2u);
    // The pool number 2 comes back as p1, and the cost is 2 * 10 = 20. Dropping the middle row
    // closes the gap, so id 23 is at index 1.
    EXPECT_EQ(rows[0].id, 5u);
    EXPECT_EQ(rows[0].p1, 2);
    EXPECT_EQ(rows[0].p2, 1); // the hero's level without a player
    EXPECT_EQ(rows[1].id, 23u);
    EXPECT_EQ(cost, 20);
    EXPECT_TRUE(log.contains("CalRecastPool gave a row without integer id, p1 and p2"));
    cost = -1;
    // For pool 0 the script returns 5 instead of a table, together with a valid cost of 1. The
    // cost must stay -1 all the same: it is written only along with a usable pool.
    EXPECT_TRUE(mgr->calRecastPool(0, &cost).empty());
    EXPECT_TRUE(mgr->calRecastPool(9, &cost).empty());
    EXPECT_EQ(cost, -1);
}

TEST_F(ItemFormulaTest, BlindBoxesGiveTheScriptsPrize)
{
    // Luck 3 plus level 7 gives the count 10. The script's table has no id, which reads as 0.
    EXPECT_EQ(mgr->getRandBoxGameAsset(21, 3, 7), GameAsset(1, 0, 10));
    EXPECT_EQ(mgr->getRandBoxGameAsset(22, 0, 1), GameAsset(4, 400030, 2));
    EXPECT_EQ(mgr->getRandBoxGameAsset(0, 0, 1), GameAsset());
}

} // namespace
