/*
 * Checks how a rich label cuts marked-up text into styled cells, lays the cells out in lines and
 * types them out over time. Tests put the label into the fixture's scene before reading it,
 * because its lines are built on entering, and then compare the cells or look at the node inside
 * one. Expected sizes are worked out by hand from the font size of 20 used throughout, so a
 * changed font or box means new sums. Tests about typing step the clock with seconds().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "mylib/component/RichLabel.h"
#include "support/viewfixture.h"

namespace
{

using namespace engine;

class RichLabelTest : public testing_support::ViewFixture
{
protected:
    // A label of font size 20 (ASCII 10 wide, lines 25 high) in the scene.
    RichLabel* label(const std::string& text, const Size& box = Size())
    {
        RichLabel* l = RichLabel::createWithString(text, "Helvetica", 20, Color3B::WHITE, box);
        // Entering the scene builds the lines, so a caller can read getLines() as soon as this
        // helper returns.
        scene->addChild(l);
        return l;
    }
    // The text of each cell, line by line ("|" between lines), images as "#".
    static std::string cells(RichLabel* l)
    {
        std::string out;
        for (RichLabelLine* line : l->getLines()) {
            // An empty line in the middle shows as two bars in a row, as in [a]||[b]. An empty
            // first line leaves no bar, because out is still empty when the second line comes.
            if (!out.empty())
                out += "|";
            for (const RichLabelCell& cell : line->getCells()) {
                // Anything that is not a Label turns into "#", so a placed layout would look the
                // same as an image here.
                auto* text = dynamic_cast<Label*>(cell.node);
                out += text ? "[" + text->getString() + "]" : "#";
            }
        }
        return out;
    }
};

TEST_F(RichLabelTest, CutsTheMarkUpIntoTokensAndTags)
{
    struct Case {
        // The name is only printed when a case fails; the expected cells use the notation of
        // cells().
        const char* name;
        const char* text;
        const char* cells;
    };
    const Case cases[] = {
        { "words, numbers and blanks", "ab 12.5x", "[ab][ ][12.5][x]" },
        { "a colour tag", "<cr=230,65,5>Gold<cr=def> left", "[Gold][ ][left]" },
        { "an empty tag writes a <", "a<>b", "[a][<][b]" },
        { "a < without > is itself", "a<b", "[a][<][b]" },
        { "an inline frame", "<sp=icon-6-1-1.png#sl=0.5>20", "#[20]" },
        { "a missing image only styles", "<img=image/none.png>x", "[x]" },
        { "two newlines make an empty line", "a\n\nb", "[a]||[b]" },
        { "CJK characters one by one", "\xe9\x87\x91\xe5\xb8\x81", "[\xe9\x87\x91][\xe5\xb8\x81]" },
    };
    // The sp tag below names a frame of this sheet, so the sheet is loaded before the labels are
    // built.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("image/ui/icons.plist");
    for (const Case& c : cases)
        EXPECT_EQ(cells(label(c.text)), c.cells) << c.name;
}

TEST_F(RichLabelTest, TagsChangeTheStyleOfWhatFollows)
{
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("image/ui/icons.plist");
    // A # inside a tag parts its settings, and def goes back to the style the label was created
    // with. The text gives five cells: Gold, a blank, a larger x, an outlined y and the icon.
    RichLabel* l = label("<cr=230,65,5>Gold<cr=def> <fs=40>x<fs=def#ol=0,0,0,255,2>y<sp=icon-6-1-1.png#sl=0.5>");
    const std::vector<RichLabelCell>& row = l->getLines().at(0)->getCells();
    ASSERT_EQ(row.size(), 5u);
    EXPECT_EQ(row[0].node->getColor(), Color3B(230, 65, 5));
    EXPECT_EQ(row[1].node->getColor(), Color3B::WHITE);
    // Font size 40 doubles the 10 by 25 of size 20.
    EXPECT_EQ(row[2].size, Size(20, 50));
    // The outline grows the label, not the measured size; the glyphs stay on the line.
    auto* outlined = dynamic_cast<Label*>(row[3].node);
    EXPECT_EQ(row[3].size, Size(10, 25));
    EXPECT_EQ(outlined->getOutlineSize(), 2);
    // An outline of 2 above and below makes the label 25 + 2 + 2 = 29 high. Anchoring it 2 of 29
    // above its lower edge keeps the glyph where it would stand without the outline.
    EXPECT_FLOAT_EQ(outlined->getAnchorPoint().y, 2.0f / 29.0f);
    // The half-scale icon stands on the same baseline as the text.
    EXPECT_FLOAT_EQ(row[4].node->getScale(), 0.5f);
    EXPECT_EQ(row[4].node->getPositionY(), row[0].node->getPositionY());
    // The widths add up to 112: Gold 40, the blank 10, x 20, y 10 without its outline and the
    // scaled icon 32. The tallest cell, x, gives the height.
    EXPECT_EQ(l->getRealSize(), Size(40 + 10 + 20 + 10 + 32, 50));
}

TEST_F(RichLabelTest, BreaksLinesInTheBoxAndAligns)
{
    // The first word and its blank take 50; bbbb needs 40 more, which is past 60, so it moves down
    // whole. A box height of 0 sets no limit, and two lines of 25 make 50.
    RichLabel* l = label("aaaa bbbb", Size(60, 0));
    EXPECT_EQ(cells(l), "[aaaa][ ]|[bbbb]");
    // The blank stays at the end of the first line.
    EXPECT_EQ(l->getContentSize(), Size(50, 50));
    struct Case {
        int alignment;
        float firstX;
    };
    // The line abc is 30 wide in a box of 60, and x is the middle of its cell: 0 + 15 for
    // alignment 0, 60 / 2 for 1 and 60 - 15 for 2. Lines stack from the top, so y is 100 - 2 * 25
    // = 50 in each case.
    for (Case c : { Case { 0, 15 }, Case { 1, 30 }, Case { 2, 45 } }) {
        RichLabel* aligned = RichLabel::createWithString("ab\nabc", "", 20, Color3B::WHITE, Size(60, 100));
        aligned->setHorizontalAlignment(c.alignment);
        scene->addChild(aligned);
        const RichLabelCell& cell = aligned->getLines().at(1)->getCells().at(0);
        EXPECT_FLOAT_EQ(cell.node->getPositionX(), c.firstX) << c.alignment;
        EXPECT_FLOAT_EQ(cell.node->getPositionY(), 50) << c.alignment;
    }
}

// A comma, a full stop or a closing bracket never begins a line: it ends the line it closes, in a
// rich label as in a plain one.
TEST_F(RichLabelTest, NoLineBeginsWithClosingPunctuation)
{
    // Three wide characters fill 60; the fourth is the full-width semicolon.
    const std::string text = "\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89\xef\xbc\x9b\xe5\x9b\x9b";
    RichLabel* rich = label(text, Size(60, 0));
    EXPECT_EQ(cells(rich), "[\xe4\xb8\x80][\xe4\xba\x8c][\xe4\xb8\x89][\xef\xbc\x9b]|[\xe5\x9b\x9b]");
    Label* plain = Label::createWithSystemFont(text, "Helvetica", 20, Size(60, 0));
    ASSERT_EQ(plain->getLines().size(), 2u);
    EXPECT_EQ(plain->getLines()[0], "\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89\xef\xbc\x9b");
    EXPECT_EQ(plain->getLines()[1], "\xe5\x9b\x9b");
    // Other characters still break where the line is full.
    Label* open = Label::createWithSystemFont("\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89\xe5\x9b\x9b", "Helvetica", 20, Size(60, 0));
    ASSERT_EQ(open->getLines().size(), 2u);
    EXPECT_EQ(open->getLines()[1], "\xe5\x9b\x9b");
}

TEST_F(RichLabelTest, KeepsTheRestOfALongTextAsTheNextPage)
{
    // The box holds two lines of 25. "one two " fills its 80 exactly, "three " takes 60 and four
    // would reach 100, so four needs a third line and becomes the rest, with its newline kept.
    RichLabel* l = label("one two three four\nfive", Size(80, 50));
    EXPECT_EQ(cells(l), "[one][ ][two][ ]|[three][ ]");
    EXPECT_EQ(l->getRestText(), "four\nfive");
    l->setString(l->getRestText());
    EXPECT_EQ(cells(l), "[four]|[five]");
    EXPECT_EQ(l->getRestText(), "");
}

TEST_F(RichLabelTest, TypesTheNodesOutOverTime)
{
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "a ";
    // The text gives 100 cells, 50 letters and 50 blanks. At 50 a second half of them show after
    // one second and all after two, when the callback runs.
    RichLabel* l = label(text);
    int ends = 0;
    l->playText(50, 0, [&] { ++ends; });
    EXPECT_TRUE(l->isPlayingText());
    seconds(1);
    int shown = 0;
    for (RichLabelLine* line : l->getLines())
        for (const RichLabelCell& cell : line->getCells())
            shown += cell.node->isVisible();
    EXPECT_NEAR(shown, 50, 1);
    seconds(1.05f);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(l->isPlayingText());

    // At 10 a second the 100 cells need 10 seconds, so this run is far from done when finishPlay()
    // cuts it short. That shows all nodes at once without running the callback, so ends stays 1.
    l->playText(10, 0.5f, [&] { ++ends; });
    seconds(0.6f);
    l->finishPlay();
    seconds(2);
    EXPECT_EQ(ends, 1);
    for (RichLabelLine* line : l->getLines())
        for (const RichLabelCell& cell : line->getCells())
            EXPECT_TRUE(cell.node->isVisible());
}

TEST_F(RichLabelTest, BuildsWhenItEntersAndBlinksWhenAsked)
{
    RichLabel* l = RichLabel::createWithString("abc", "", 20, Color3B::WHITE, Size());
    EXPECT_EQ(l->getContentSize(), Size());
    scene->addChild(l);
    EXPECT_EQ(l->getContentSize(), Size(30, 25));
    RichLabelCell before = l->getLines().at(0)->getCells().at(0);
    // Setting the text the label already has keeps its cells: the node is the same object as
    // before.
    l->setString("abc");
    EXPECT_EQ(l->getLines().at(0)->getCells().at(0).node, before.node);

    l->setString("a<act=blink>b<act=null>c");
    // Fetched after setString(), since the new text has its own cells. The action starts with b
    // and act=null ends it before c.
    const std::vector<RichLabelCell>& row = l->getLines().at(0)->getCells();
    EXPECT_EQ(row[0].node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(row[1].node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(row[2].node->getNumberOfRunningActions(), 0u);
}

TEST_F(RichLabelTest, PlacesLayoutsAndStopsWhereTheyPlaceThemselves)
{
    writeLayout("ccb/test/coin", R"({"root": {"class": "ViewNode", "properties": [
        {"name": "contentSize", "type": "size", "value": [40, 30]}]},
      "timelines": [{"name": "shine", "duration": 1}]})");
    // The am setting names the timeline to start once the layout is placed.
    RichLabel* l = label("x<ccb=ccb/test/coin#am=shine>");
    const std::vector<RichLabelCell>& row = l->getLines().at(0)->getCells();
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[1].size, Size(40, 30));
    EXPECT_EQ(dynamic_cast<ViewNode*>(row[1].node)->getRunningAnimation(), "shine");

    // This layout holds a rich label whose text places the same layout again, so without a depth
    // limit building it would never end.
    writeLayout("ccb/test/mirror", R"({"root": {"class": "RichLabel", "properties": [
        {"name": "string", "type": "string", "value": "m<ccb=ccb/test/mirror>"}]}})");
    // Must exist before the label is made, as the message is logged while the label builds inside
    // label().
    engine::LogCapture log;
    RichLabel* mirror = label("<ccb=ccb/test/mirror>");
    EXPECT_EQ(mirror->getLines().size(), 1u);
    EXPECT_TRUE(log.contains("RichLabel: layouts in labels nested deeper than 8"));
}

} // namespace
