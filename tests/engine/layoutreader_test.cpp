/*
 * Tests the reader that builds node trees from JSON layouts: the nodes themselves, the members and
 * callbacks bound to an owner, the timelines, the refusal of malformed texts and the rereading of
 * changed files. A test writes layouts into a temporary folder at the front of the search paths
 * and reads them back by name without the .json ending. The Owner stands for game code, taking
 * members and recording calls as text. Timelines are driven by the scene fixture's frames, at 60 a
 * second, and advance while their root is in the scene. Search paths are shared state, which is
 * why the replacement test puts them back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/fileutils.h"
#include "engine/label.h"
#include "engine/layoutreader.h"
#include "engine/log.h"
#include "support/outputmask.h"
#include "support/scenefixture.h"
#include "support/tempfolder.h"

namespace
{

using namespace engine;

// An owner that takes members and answers callbacks and selectors by name.
struct Owner : Ref, MemberAssigner, SelectorResolver {
    // Plain pointers, not references: a node found here is held by its tree, and binding the same
    // name again replaces the entry.
    std::map<std::string, Node*> members;
    // Each call adds its text and a space, so comparing the whole string checks the order and the
    // number of calls at once.
    std::string trace;
    bool onAssignMember(Ref* target, const std::string& name, Node* node) override
    {
        // Takes the member just when it is addressed to this very object; false tells the reader
        // that it was not accepted.
        if (target != this)
            return false;
        members[name] = node;
        return true;
    }
    bool onAssignCustomProperty(Ref*, const std::string&, const Value&) override { return false; }
    MenuHandler onResolveMenuSelector(Ref*, const std::string&) override { return nullptr; }
    TimelineCallback onResolveTimelineCallback(Ref* target, const std::string& name) override
    {
        if (target != this)
            return nullptr;
        // Writes the name it was resolved under and the name it is called with, as in
        // "onHalf(onHalf) ", so a mix-up of the two would show. The function keeps a pointer to
        // the owner, which therefore has to live as long as the timeline may call it.
        return [this, name](const std::string& called) { trace += name + "(" + called + ") "; };
    }
    ControlHandler onResolveControlSelector(Ref* target, const std::string& name) override
    {
        // Knows a single selector; a null handler means that the name could not be resolved.
        if (target != this || name != "onPress")
            return nullptr;
        // The event is written as its number, so a press made through events 32 in the layout
        // reads as "press 32 ".
        return [this](Ref*, Control::EventType e) { trace += "press " + std::to_string(unsigned(e)) + " "; };
    }
};

class LayoutReaderTest : public testing_support::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // The second argument puts the folder in front, so a test's layout is found before a file
        // of the same name in another search path.
        FileUtils::getInstance()->addSearchPath(_temp.path(), true);
    }
    void write(const std::string& name, const std::string& text) { _temp.write(name + ".json", text); }
    // Makes a new reader for each call, so a test that reads twice cannot lean on state kept in
    // one reader object.
    Node* read(const std::string& name, Ref* owner = nullptr)
    {
        LayoutReader reader(NodeLoaderLibrary::getInstance());
        return reader.readNodeGraphFromFile(name, owner);
    }

    testing_support::TempFolder _temp { testing_support::TempFolder::kNoUse };
    // Every line is written, so that the tests read the reader's messages whatever their level.
    testing_support::OutputMaskGuard _mask { 0xff000000u };
};

// A 400 by 300 layer with three kinds of children: a label with a percentage position and opacity
// keys, a button wired to the owner's onPress, and a node taken from another file. The timeline
// "open" plays by itself for half a second and then passes on to "idle".
const char* kPanel = R"({
  "root": {"class": "Layer", "properties": [
      {"name": "contentSize", "type": "size", "value": [400, 300]},
      {"name": "name", "type": "string", "value": "panel"}],
    "children": [
      {"class": "Label", "member": {"name": "title", "target": "owner"},
       "properties": [{"name": "string", "type": "string", "value": "Hello"},
                      {"name": "fontSize", "type": "floatScale", "value": 20},
                      {"name": "position", "type": "position", "value": [50, 50], "unit": "percent"}],
       "keyframes": {"open": {"opacity": [{"time": 0, "value": 0}, {"time": 0.5, "value": 255}]}}},
      {"class": "ControlButton", "member": {"name": "ok", "target": "owner"},
       "properties": [{"name": "preferedSize", "type": "size", "value": [100, 40]},
                      {"name": "position", "type": "position", "value": [200, 50]},
                      {"name": "ccControl", "type": "blockControl",
                       "value": {"selector": "onPress", "target": "owner", "events": 32}}]},
      {"file": "ccb/test/badge", "properties": [{"name": "position", "type": "position", "value": [10, 10]}]}]},
  "timelines": [{"name": "open", "duration": 0.5, "next": "idle",
                 "callbacks": [{"time": 0.25, "name": "onHalf", "target": "owner"},
                               {"time": 0.5, "name": "onOpenEnd", "target": "owner"}]},
                {"name": "idle", "duration": 1}],
  "autoplay": "open"
})";

// The embedded half of the panel. Its member is also aimed at the owner, so the outer read has to
// hand the owner down, and its own timeline gives it a manager apart from the panel's.
const char* kBadge = R"({"root": {"class": "Sprite", "member": {"name": "badge", "target": "owner"},
  "properties": [{"name": "displayFrame", "type": "spriteFrame", "value": {"sheet": "image/ui/icons.plist", "frame": "icon-6-1-1.png"}}]},
  "timelines": [{"name": "shine", "duration": 0.2}]})";

TEST_F(LayoutReaderTest, BuildsTheTreeBindsMembersAndPlaysTimelines)
{
    write("ccb/test/panel", kPanel);
    write("ccb/test/badge", kBadge);
    Owner owner;
    Node* root = read("ccb/test/panel", &owner);
    ASSERT_NE(root, nullptr);
    // Needed before the frames below, since timelines stand still outside the scene.
    scene->addChild(root);
    EXPECT_EQ(root->getName(), "panel");
    // title and ok from the panel, badge from the embedded file.
    ASSERT_EQ(owner.members.size(), 3u);
    auto* title = dynamic_cast<Label*>(owner.members["title"]);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "Hello");
    // 50 percent of the parent's 400 by 300 is (200, 150).
    EXPECT_EQ(title->getPosition(), Vec2(200, 150));
    ASSERT_NE(owner.members["badge"], nullptr);
    EXPECT_EQ(owner.members["badge"]->getContentSize(), Size(64, 64));
    // The position stands on the embedding entry in the panel, not in the badge's own file, so
    // properties given there reach the embedded root.
    EXPECT_EQ(owner.members["badge"]->getPosition(), Vec2(10, 10));

    // Every document keeps its own timeline manager; the auto-play timeline runs from the start.
    auto* manager = dynamic_cast<TimelineManager*>(root->getUserObject());
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(owner.members["badge"]->getUserObject(), manager);
    EXPECT_EQ(manager->getRunningTimelineName(), "open");
    // No frame has run yet: the key at time 0 is applied as soon as the timeline starts.
    EXPECT_EQ(title->getOpacity(), 0);
    // 15 frames are 0.25 seconds, the time of onHalf and the middle of the fade: 255 / 2 is 127.5,
    // hence 128 give or take 1.
    frames(15);
    EXPECT_EQ(owner.trace, "onHalf(onHalf) ");
    EXPECT_NEAR(title->getOpacity(), 128, 1);
    // Another 15 frames reach 0.5 seconds: the callback at the very end still fires, the opacity
    // lands on its last key, and "idle" follows without a call from outside.
    frames(15);
    EXPECT_EQ(owner.trace, "onHalf(onHalf) onOpenEnd(onOpenEnd) ");
    EXPECT_EQ(title->getOpacity(), 255);
    EXPECT_EQ(manager->getLastCompletedTimelineName(), "open");
    EXPECT_EQ(manager->getRunningTimelineName(), "idle");

    // Taps the button's own position. The whole trace is compared, so a second press or a callback
    // fired again would fail the check.
    director->getEventDispatcher()->tap(1, Vec2(200, 50));
    EXPECT_EQ(owner.trace, "onHalf(onHalf) onOpenEnd(onOpenEnd) press 32 ");
}

// A layout is taken whole or not at all: a fault anywhere gives a null root, at least one log line
// and an owner that was never touched.
TEST_F(LayoutReaderTest, MalformedLayoutsGiveNoNodeAndBindNothing)
{
    struct Case {
        const char* name;
        const char* text;
    };
    // In "member then failure" the first child is sound and the second one's class is unknown, so
    // binding members while the tree is being built would leave "m" behind. "embeds itself"
    // depends on the loop writing each text to ccb/test/bad, the file that it names. The line
    // comment is refused because no line break ends it; one that is followed by a line break is
    // accepted in a later test.
    const Case cases[] = {
        { "not json", "{\"root\": " },
        { "no root", "{\"timelines\": []}" },
        { "unknown class", R"({"root": {"class": "Nothing"}})" },
        { "bad property value",
            R"({"root": {"class": "Node", "properties": [{"name": "position", "type": "position", "value": "x"}]}})" },
        { "unknown property type",
            R"({"root": {"class": "Node", "properties": [{"name": "a", "type": "b", "value": 1}]}})" },
        { "child no object", R"({"root": {"class": "Node", "children": [1]}})" },
        { "member then failure",
            R"({"root": {"class": "Node", "children": [{"class": "Node", "member": {"name": "m", "target": "owner"}}, {"class": "Nope"}]}})" },
        { "embeds itself", R"({"root": {"class": "Node", "children": [{"file": "ccb/test/bad"}]}})" },
        { "keyframes of no property", R"({"root": {"class": "Node", "keyframes": {"open": {"size": []}}}})" },
        { "timeline without a name", R"({"root": {"class": "Node"}, "timelines": [{"duration": 1}]})" },
        { "a word alone", "true" },
        { "comment not closed", R"({"root": {"class": "Node"}} /* )" },
        { "bad escape", R"({"root": {"class": "No\qde"}})" },
        { "text after the document", R"({"root": {"class": "Node"}} {})" },
        { "a line comment that ends the text", R"({"root": {"class": "Node"}} // end)" },
    };
    // The 200 nested arrays sit under a key that means nothing to a node, so the depth of the text
    // is refused wherever it occurs.
    const std::string tooDeep = "{\"root\": {\"class\": \"Node\", \"x\": " + std::string(200, '[') + std::string(200, ']') + "}}";
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // The case keeps a bare pointer into tooDeep, which therefore has to stay alive and unchanged
    // until the loop is done.
    all.push_back({ "arrays nested too deep", tooDeep.c_str() });
    for (const Case& c : all) {
        // The same file is written over for each case, so each read must also see the new text and
        // not an earlier one.
        write("ccb/test/bad", c.text);
        Owner owner;
        LogCapture log;
        EXPECT_EQ(read("ccb/test/bad", &owner), nullptr) << c.name;
        EXPECT_TRUE(owner.members.empty()) << c.name;
        EXPECT_FALSE(log.lines().empty()) << c.name;
    }
    LogCapture log;
    EXPECT_EQ(read("ccb/test/missing"), nullptr);
    EXPECT_TRUE(log.contains("layout 'ccb/test/missing' not found"));
}

TEST_F(LayoutReaderTest, ABrokenNodeThatEmbedsAFileIsReportedInItsOwnLayout)
{
    write("ccb/test/part", R"({"root": {"class": "Node"}})");
    struct Case {
        const char* text;
        const char* logged;
    };
    // The embedded file is sound; the fault is in the entry that embeds it. The message must name
    // ccb/test/bad, or whoever reads the log would search for the fault in ccb/test/part.
    const Case cases[] = {
        { R"({"root": {"class": "Node", "children": [{"file": "ccb/test/part", "properties": {}}]}})",
            "layout 'ccb/test/bad': properties are no list" },
        { R"({"root": {"class": "Node", "children": [{"file": "ccb/test/part", "children": 3}]}})",
            "layout 'ccb/test/bad': children are no list" },
    };
    for (const Case& c : cases) {
        write("ccb/test/bad", c.text);
        LogCapture log;
        EXPECT_EQ(read("ccb/test/bad"), nullptr) << c.logged;
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    }
}

TEST_F(LayoutReaderTest, NodesNestUpToTheReadersOwnLimit)
{
    // Wraps one leaf in the given number of nodes, so nested(40) is a chain of 41 nodes. Each
    // wrapper carries a property as well, which adds brackets of its own to the text.
    auto nested = [](int levels) {
        std::string text = R"({"root": )";
        for (int i = 0; i < levels; ++i)
            text
                += R"({"class": "Node", "properties": [{"name": "scale", "type": "scale", "value": [1, 1]}], "children": [)";
        text += R"({"class": "Node", "properties": [{"name": "name", "type": "string", "value": "leaf"}]})";
        for (int i = 0; i < levels; ++i)
            text += "]}";
        return text + "}";
    };
    write("ccb/test/deep", nested(40));
    Node* root = read("ccb/test/deep");
    ASSERT_NE(root, nullptr);
    int depth = 0;
    // Follows the first child down to the leaf and counts the steps, which equal the number of
    // wrappers.
    for (Node* node = root; !node->getChildren().empty(); node = node->getChildren().front())
        ++depth;
    EXPECT_EQ(depth, 40);

    // Braces and brackets are 136 deep here: 1 for the document, 2 for each of the 66 wrappers and
    // 3 for the leaf. The message must still be the one about nodes, so a bound on the depth of
    // the text must not strike first.
    write("ccb/test/deep", nested(66));
    LogCapture log;
    EXPECT_EQ(read("ccb/test/deep"), nullptr);
    EXPECT_TRUE(log.contains("layout 'ccb/test/deep': nodes nested too deep"));
}

// The sprite has an opacity of 200 from its properties and keys in "in" alone, so each number read
// below tells which of the two is in force.
TEST_F(LayoutReaderTest, TimelinesAdvanceOnlyInTheSceneAndResetWhatTheyDoNotAnimate)
{
    write("ccb/test/fade", R"({"root": {"class": "Node", "children": [
        {"class": "Sprite", "properties": [{"name": "opacity", "type": "byte", "value": 200},
                                          {"name": "name", "type": "string", "value": "glow"}],
         "keyframes": {"in": {"opacity": [{"time": 0, "value": 0}, {"time": 1, "value": 100}]}}}]},
      "timelines": [{"name": "in", "duration": 1}, {"name": "rest", "duration": 0}]})");
    Node* root = read("ccb/test/fade");
    ASSERT_NE(root, nullptr);
    // The root has no parent during the first 30 frames, so the test holds a reference of its own
    // and releases it at the end.
    root->retain();
    auto* manager = dynamic_cast<TimelineManager*>(root->getUserObject());
    ASSERT_NE(manager, nullptr);
    Node* glow = root->getChildByName("glow");
    EXPECT_TRUE(manager->runTimeline("in"));
    frames(30);
    // Half a second of frames has passed, but the root was outside the scene, so the opacity is
    // still that of the key at time 0.
    EXPECT_EQ(glow->getOpacity(), 0);
    scene->addChild(root);
    frames(30);
    // The timeline starts to move on entering the scene, with nothing caught up: 0.5 seconds of a
    // rise from 0 to 100 is 50, not 100.
    EXPECT_NEAR(glow->getOpacity(), 50, 1);
    // "rest" has no keys for the sprite. Starting it puts the opacity back to the 200 of the
    // layout at once, without a frame, instead of leaving it near 50.
    manager->runTimeline("rest");
    EXPECT_EQ(glow->getOpacity(), 200);
    // An unknown name is answered with false.
    EXPECT_FALSE(manager->runTimeline("none"));
    root->release();
}

// Many timelines, a name given twice among them: the later one's numbers take the first one's place.
TEST_F(LayoutReaderTest, ATimelineNamedTwiceKeepsItsPlaceAndTakesItsLastValues)
{
    std::string keyframes;
    std::string timelines;
    // Builds t0 to t39, each with its number as both opacity and duration, except that t33 gets an
    // opacity of 99. The opacity key is written twice within each entry, first with 1, so the last
    // value has to win inside an entry as well as between timelines.
    for (int i = 0; i < 40; ++i) {
        const std::string name = "t" + std::to_string(i);
        const int value = i == 33 ? 99 : i;
        keyframes += (i ? ", \"" : "\"") + name + "\": {\"opacity\": [{\"time\": 0, \"value\": 1}], \"opacity\": "
            + "[{\"time\": 0, \"value\": " + std::to_string(value) + "}]}";
        timelines += (i ? ", " : "") + std::string("{\"name\": \"") + name + "\", \"duration\": " + std::to_string(i) + "}";
    }
    // The second "t3" in both lists.
    keyframes += ", \"t3\": {\"opacity\": [{\"time\": 0, \"value\": 77}]}";
    timelines += ", {\"name\": \"t3\", \"duration\": 50}";
    write("ccb/test/many", R"({"root": {"class": "Node", "children": [{"class": "Sprite", "properties": [)"
            R"({"name": "name", "type": "string", "value": "glow"}], "keyframes": {)"
            + keyframes + "}}]}, \"timelines\": [" + timelines + "]}");
    Node* root = read("ccb/test/many");
    ASSERT_NE(root, nullptr);
    root->retain();
    auto* manager = dynamic_cast<TimelineManager*>(root->getUserObject());
    ASSERT_NE(manager, nullptr);
    const std::vector<std::string> names = manager->getTimelineNames();
    // 41 entries were written and 40 names remain: the second "t3" adds none.
    ASSERT_EQ(names.size(), 40u);
    // t3 is still in the fourth place, not at the end where it was repeated.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(names[std::size_t(i)], "t" + std::to_string(i));
    // The later entry's 50 replaces the 3 that the loop wrote.
    EXPECT_EQ(manager->getTimelineDuration("t3"), 50);
    EXPECT_EQ(manager->getTimelineDuration("t39"), 39);
    Node* glow = root->getChildByName("glow");
    // t3 must show the repeated entry's 77, t33 its own 99, and t39 shows that the last one of the
    // loop is found by its right name. The opacity is read straight after the start, as the key
    // lies at time 0.
    for (const auto& expected : std::vector<std::pair<std::string, int>> { { "t3", 77 }, { "t33", 99 }, { "t39", 39 } }) {
        EXPECT_TRUE(manager->runTimeline(expected.first));
        EXPECT_EQ(glow->getOpacity(), expected.second) << expected.first;
    }
    root->release();
}

// What a read built: every node's kind, name, place, size, look and timelines, depth first.
std::string describe(Node* node, int level = 0)
{
    std::ostringstream out;
    // Each level is indented by two spaces, so the same nodes under other parents give another
    // text. Label strings, keyframes and timeline durations are not written, and equal
    // descriptions say nothing about them.
    out << std::string(std::size_t(level) * 2, ' ') << typeNameOf(node) << " '" << node->getName() << "' at "
        << node->getPosition().x << "," << node->getPosition().y << " size " << node->getContentSize().width << "x"
        << node->getContentSize().height << " anchor " << node->getAnchorPoint().x << "," << node->getAnchorPoint().y
        << " scale " << node->getScaleX() << " rot " << node->getRotation() << " opacity " << int(node->getOpacity())
        << (node->isVisible() ? "" : " hidden");
    // A timeline manager sits on the root of each document, so an embedded file shows up with its
    // own timelines in the middle of the tree.
    if (auto* manager = dynamic_cast<TimelineManager*>(node->getUserObject())) {
        out << " timelines";
        for (const std::string& name : manager->getTimelineNames())
            out << " " << name;
        out << " running '" << manager->getRunningTimelineName() << "'";
    }
    out << "\n";
    // Children are written in their order in the parent, so a changed order counts as a
    // difference.
    for (Node* child : node->getChildren())
        out << describe(child, level + 1);
    return out.str();
}

TEST_F(LayoutReaderTest, ALayoutReadAgainBuildsTheSameTreeUntilItsFileIsReplaced)
{
    const std::string badge = R"({"root": {"class": "Sprite", "member": {"name": "badge", "target": "owner"},
      "properties": [{"name": "name", "type": "string", "value": "badge-A"}]}})";
    auto badgeNamed = [&](char letter) {
        std::string text = badge;
        // "badge-A" has its letter at offset 6, so just that one changes and the text keeps its
        // length. A reader that compares sizes alone would miss the replacement.
        text[text.find("badge-A") + 6] = letter;
        return text;
    };
    write("ccb/test/panel", kPanel);
    write("ccb/test/badge", badge);
    Owner first;
    Owner second;
    Node* a = read("ccb/test/panel", &first);
    Node* b = read("ccb/test/panel", &second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Two reads share no nodes, though their descriptions are equal.
    EXPECT_NE(a, b);
    EXPECT_EQ(describe(a), describe(b));
    EXPECT_NE(describe(a).find("Sprite 'badge-A'"), std::string::npos);
    ASSERT_EQ(second.members.size(), 3u);
    // The second owner's member lies in the second tree; a binding carried over from the first
    // read would have a as its parent.
    EXPECT_EQ(second.members["badge"]->getParent(), b);
    // Each read has managers of its own.
    EXPECT_NE(a->getUserObject(), b->getUserObject());
    EXPECT_NE(first.members["badge"]->getUserObject(), second.members["badge"]->getUserObject());
    Node* badgeAlone = read("ccb/test/badge");
    ASSERT_NE(badgeAlone, nullptr);
    EXPECT_EQ(badgeAlone->getName(), "badge-A");

    // A text of the same size written over the file, in place or renamed over it, is read again,
    // as top file and as embedded one.
    write("ccb/test/badge", badgeNamed('B'));
    EXPECT_EQ(read("ccb/test/badge")->getName(), "badge-B");
    // Replaces the file through FileUtils, where the line above used the temporary folder's own
    // write, so that both ways of replacing a file are covered.
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(badgeNamed('C'), _temp.path() + "ccb/test/badge.json"));
    Owner third;
    // The panel's own file has not changed, only the badge inside it. Whether a layout is up to
    // date thus depends on the files it embeds too.
    ASSERT_NE(read("ccb/test/panel", &third), nullptr);
    EXPECT_EQ(third.members["badge"]->getName(), "badge-C");
    // A file that turned into no JSON is refused again, and a missing one is missing.
    write("ccb/test/badge", "{\"root\": ");
    // The panel is refused because of the broken badge, although it was read well a moment ago.
    EXPECT_EQ(read("ccb/test/panel"), nullptr);
    std::filesystem::remove(_temp.path() + "ccb/test/badge.json");
    LogCapture missing;
    EXPECT_EQ(read("ccb/test/badge"), nullptr);
    EXPECT_TRUE(missing.contains("layout 'ccb/test/badge' not found"));
    // Puts a good badge back for the search path steps below.
    write("ccb/test/badge", badgeNamed('D'));

    // The hot update's way: its storage folder goes in front of the search paths, and a new update
    // renames the old folder aside and the staged one into its place.
    testing_support::TempFolder update { testing_support::TempFolder::kNoUse };
    const std::string storage = update.path() + "storage";
    update.write("storage/ccb/test/badge.json", badgeNamed('E'));
    update.write("staging/ccb/test/badge.json", badgeNamed('F'));
    // The update folder exists but is not among the search paths yet, so the badge in the
    // temporary folder still counts.
    EXPECT_EQ(read("ccb/test/badge")->getName(), "badge-D");
    const std::vector<std::string> shipped = FileUtils::getInstance()->getSearchPaths();
    FileUtils::getInstance()->addSearchPath(storage, true);
    // The same layout name now leads to another file, so the name alone does not identify what was
    // read.
    EXPECT_EQ(read("ccb/test/badge")->getName(), "badge-E");
    std::filesystem::rename(storage, update.path() + "storage_old");
    // After this the storage path is spelled as before but holds the staged file. No search path
    // call announces the swap; the next read has to notice it from the file itself.
    std::filesystem::rename(update.path() + "staging", storage);
    std::filesystem::remove_all(update.path() + "storage_old");
    Owner fourth;
    // Read through the panel, which still comes from the first folder while its badge comes from
    // the storage folder.
    ASSERT_NE(read("ccb/test/panel", &fourth), nullptr);
    EXPECT_EQ(fourth.members["badge"]->getName(), "badge-F");
    // The storage folder gone from the search paths: the shipped file again.
    FileUtils::getInstance()->setSearchPaths(shipped);
    EXPECT_EQ(read("ccb/test/badge")->getName(), "badge-D");
}

// Texts that differ only in the way they are written read as the same tree.
TEST_F(LayoutReaderTest, TheWayALayoutIsWrittenDoesNotChangeItsTree)
{
    const std::string plain = R"({"root": {"class": "Layer", "properties": [
        {"name": "contentSize", "type": "size", "value": [400, 300]}, {"name": "name", "type": "string", "value": "panel"}],
      "children": [{"class": "Sprite", "properties": [{"name": "opacity", "type": "byte", "value": 128},
        {"name": "name", "type": "string", "value": "a/b\u00e9"}]}]},
      "timelines": [{"name": "open", "duration": 0.5}], "autoplay": "open"})";
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        { "blanks, comments and closing commas", R"(
          // the panel
          {"root": {"class": "Layer", /* its size */ "properties": [
            {"name": "contentSize", "type": "size", "value": [400, 300,],},
            {"name": "name", "type": "string", "value": "panel"},],
          "children": [{"class": "Sprite", "properties": [{"name": "opacity", "type": "byte", "value": 128},
            {"name": "name", "type": "string", "value": "a/b\u00e9"}]}]},
          "timelines": [{"name": "open", "duration": 0.5}], "autoplay": "open"} /* the end */
        )" },
        { "escapes", R"({"root": {"class": "La\u0079er", "properties": [
            {"name": "contentSize", "type": "size", "value": [400, 300]}, {"name": "name", "type": "string", "value": "p\u0061nel"}],
          "children": [{"class": "Sprite", "properties": [{"name": "opacity", "type": "byte", "value": 128},
            {"name": "name", "type": "string", "value": "a\/b\u00E9"}]}]},
          "timelines": [{"name": "open", "duration": 0.5}], "autoplay": "open"})" },
        { "numbers written otherwise", R"({"root": {"class": "Layer", "properties": [
            {"name": "contentSize", "type": "size", "value": [4e2, 300.0]}, {"name": "name", "type": "string", "value": "panel"}],
          "children": [{"class": "Sprite", "properties": [{"name": "opacity", "type": "byte", "value": 0128.9},
            {"name": "name", "type": "string", "value": "a/b\u00e9"}]}]},
          "timelines": [{"name": "open", "duration": 5E-1}], "autoplay": "open"})" },
        { "a key given twice counts with its last value", R"({"autoplay": 3, "root": {"class": "Sprite", "class": "Layer",
            "properties": [{"name": "contentSize", "type": "size", "value": [400, 300]}, {"name": "name", "type": "string", "value": "panel"}],
          "children": [{"class": "Sprite", "properties": [{"name": "opacity", "type": "byte", "value": 128},
            {"name": "name", "type": "string", "value": "a/b\u00e9"}]}]},
          "timelines": [{"name": "open", "duration": 0.5}], "autoplay": "open"})" },
        { "a key ends at a zero byte", R"({"root": {"class\u0000x": "Layer", "properties": [
            {"name": "contentSize", "type": "size", "value": [400, 300]}, {"name": "name", "type": "string", "value": "panel"}],
          "children": [{"class": "Sprite", "properties": [{"name": "opacity", "type": "byte", "value": 128},
            {"name": "name", "type": "string", "value": "a/b\u00e9"}]}]},
          "timelines": [{"name": "open", "duration": 0.5}], "autoplay": "open"})" },
    };
    write("ccb/test/plain", plain);
    Node* expected = read("ccb/test/plain");
    ASSERT_NE(expected, nullptr);
    // Makes sure the yardstick itself is right: the escape in the plain text has become the two
    // UTF-8 bytes of é. Without this, all variants could agree on the same wrong name.
    EXPECT_NE(describe(expected).find("Sprite 'a/b\xc3\xa9'"), std::string::npos);
    for (const Case& c : cases) {
        // Uses a file of its own, so the plain layout stays as it was written.
        write("ccb/test/written", c.text);
        Node* root = read("ccb/test/written");
        ASSERT_NE(root, nullptr) << c.name;
        // The description includes the running timeline, which covers autoplay. It leaves out
        // durations, so 5E-1 has just to be accepted here.
        EXPECT_EQ(describe(root), describe(expected)) << c.name;
    }
}

} // namespace

// A half of a surrogate pair that has no partner reads as one replacement character; a pair that
// follows it keeps its character.
TEST_F(LayoutReaderTest, EscapedSurrogatesReadAsTheirCharactersAndAnUnpairedHalfAsOneReplacement)
{
    struct Case {
        const char* escaped;
        const char* expected;
    };
    // The raw strings keep their backslashes, so the layout reader does the decoding and not the
    // C++ compiler. In the second case D800 is followed by another first half, D83D; it becomes
    // one replacement, and D83D must still join DE00. The expected "A" stands in a literal of its
    // own because \xBDA would be read as a single escape.
    const Case cases[] = {
        { R"(\uD83D\uDE00)", "\xF0\x9F\x98\x80" },
        { R"(\uD800\uD83D\uDE00)", "\xEF\xBF\xBD\xF0\x9F\x98\x80" },
        { R"(\uD800\uD800\uD83D\uDE00x)", "\xEF\xBF\xBD\xEF\xBF\xBD\xF0\x9F\x98\x80x" },
        { R"(\uD800A)", "\xEF\xBF\xBD" "A" },
        { R"(\uD800\u0041)", "\xEF\xBF\xBD" "A" },
        { R"(\uDE00\uD83D)", "\xEF\xBF\xBD\xEF\xBF\xBD" },
        { R"(\uD83D\uDE00\uDE00)", "\xF0\x9F\x98\x80\xEF\xBF\xBD" },
    };
    for (const Case& c : cases) {
        // The escaped text is set between the quotes of the name value, so the node's name shows
        // the decoded result directly.
        write("ccb/test/escaped",
              std::string(R"({"root": {"class": "Sprite", "properties": [{"name": "name", "type": "string", "value": ")")
                  + c.escaped + "\"}]}}");
        Node* root = read("ccb/test/escaped");
        ASSERT_NE(root, nullptr) << c.escaped;
        EXPECT_EQ(root->getName(), c.expected) << c.escaped;
    }
}
