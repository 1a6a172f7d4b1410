// Every layout of res/ccb read through the game's view loaders, each tree described node by node
// (class, name, placement, colour, text, image, the timelines of its document) with what the reader
// hands its own hooks, and compared with the digest recorded for it.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/layoutreader.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/timeline.h"
#include "mylib/component/ViewNode.h"
#include "support/digest.h"
#include "support/screendriver.h"
#include "support/shippedlayouts.h"

namespace
{

using namespace engine;

// Hears what no target takes.
struct Trace : MemberAssigner, SelectorResolver, LoadListener {
    // Every hook adds its line here as the reader calls it, so the order of the calls counts in
    // the digest as well as the names.
    std::string text;
    bool onAssignMember(Ref*, const std::string& name, Node*) override
    {
        text += "member " + name + "\n";
        return true;
    }
    bool onAssignCustomProperty(Ref*, const std::string& name, const Value&) override
    {
        text += "custom " + name + "\n";
        return true;
    }
    MenuHandler onResolveMenuSelector(Ref*, const std::string& name) override
    {
        text += "menu " + name + "\n";
        return nullptr;
    }
    TimelineCallback onResolveTimelineCallback(Ref*, const std::string& name) override
    {
        text += "callback " + name + "\n";
        return nullptr;
    }
    ControlHandler onResolveControlSelector(Ref*, const std::string& name) override
    {
        text += "control " + name + "\n";
        return nullptr;
    }
    void onNodeLoaded(Node* node, NodeLoader*) override { text += "loaded " + node->getName() + "\n"; }
    void onAniamtionMgrLoaded(Node*, TimelineManager* manager) override
    {
        text += "document " + manager->getDocumentName() + "\n";
    }
};

// Each value gets a space before it and four significant digits: 0.333333 becomes " 0.3333" and
// 12345.6 becomes " 1.235e+04". Smaller differences do not reach the digest.
std::string numbers(std::initializer_list<float> values)
{
    std::string text;
    char part[32];
    for (float v : values) {
        std::snprintf(part, sizeof part, " %.4g", double(v));
        text += part;
    }
    return text;
}

// Writes one line for the node and then those of its children, one space deeper for each level, so
// a node moved to another parent changes the text even when its own values stay the same.
void describe(Node* node, int depth, std::string& out)
{
    // Some nodes are named after their address.
    const std::string& name = node->getName();
    // Only a name that begins with 0x is replaced, as rfind is held to position 0; an address
    // would give another digest in each run.
    out += std::string(std::size_t(depth), ' ') + typeNameOf(node) + " '"
        + (name.rfind("0x", 0) == 0 ? std::string("(address)") : name) + "'";
    out += numbers({ node->getPositionX(), node->getPositionY(), node->getContentSize().width,
        node->getContentSize().height, node->getAnchorPoint().x, node->getAnchorPoint().y, node->getScaleX(),
        node->getScaleY(), node->getRotation(), node->getSkewX(), node->getSkewY(), node->getGlobalZOrder() });
    const Color3B& colour = node->getColor();
    out += " z" + std::to_string(node->getLocalZOrder()) + " tag" + std::to_string(node->getTag()) + " v"
        + std::to_string(node->isVisible()) + " o" + std::to_string(node->getOpacity()) + " c"
        + std::to_string(colour.r) + "," + std::to_string(colour.g) + "," + std::to_string(colour.b) + " i"
        + std::to_string(node->isIgnoreAnchorPointForPosition());
    if (auto* label = dynamic_cast<LabelProtocol*>(node))
        out += " text '" + label->getString() + "'";
    // A sprite without a texture is written as image '', so a picture that gets lost shows in the
    // comparison.
    if (auto* sprite = dynamic_cast<Sprite*>(node))
        out += " image '" + (sprite->getTexture() ? sprite->getTexture()->getPath() : std::string()) + "'";
    if (auto* manager = dynamic_cast<TimelineManager*>(node->getUserObject())) {
        out += " timelines";
        for (const std::string& name : manager->getTimelineNames())
            out += " " + name + numbers({ manager->getTimelineDuration(name) });
        out += " auto '" + manager->getAutoPlayTimeline() + "'";
    }
    out += "\n";
    for (Node* child : node->getChildren())
        describe(child, depth + 1, out);
}

using testing_support::dropTowerNodes;

// The digest of each layout's description, as the reader read them before it was made faster.
const std::map<std::string, uint64_t> kRecorded = {
#include "LayoutTrees_digests.inc"
};

class LayoutTreesTest : public testing_support::GameScreenFixture
{
};

// Each layout is read three times: the first read gives the text whose digest is compared, and the
// other two must give that same text. The checks inside the loop do not end the test, so one run
// reports every layout that differs.
TEST_F(LayoutTreesTest, EveryShippedLayoutReadsTheTreeRecordedForIt)
{
    GameView::registerCCBILoaders();
    const std::vector<std::string> names = testing_support::shippedLayoutNames();
    ASSERT_GT(names.size(), 300u);
    std::string table;
    std::size_t nodes = 0;
    for (const std::string& name : names) {
        Trace trace;
        std::string text;
        {
            // One trace serves as member assigner, selector resolver and load listener, so the
            // calls of all three stand in one text in the order they came.
            LayoutReader reader(NodeLoaderLibrary::getInstance(), &trace, &trace, &trace);
            Node* root = reader.readNodeGraphFromFile(name, nullptr);
            if (root) {
                root->retain();
                describe(root, 0, text);
                root->release();
            } else {
                // A layout that gives no root has a digest too, so one that stops or starts being
                // readable is noticed.
                text = "none\n";
            }
        }
        // Each described node ends its line with a break, so breaks stand for nodes; "none" and
        // breaks inside label texts count too, which makes the total a rough one.
        for (char c : text)
            nodes += c == '\n';
        dropTowerNodes();
        AutoreleasePool::getInstance()->clear();
        // Twice: the second read comes from the kept document.
        for (int pass = 0; pass < 2; ++pass) {
            // A new trace for each pass; a shared one would hold the lines of both reads at the
            // second comparison.
            Trace again;
            std::string second;
            LayoutReader reader(NodeLoaderLibrary::getInstance(), &again, &again, &again);
            if (Node* root = reader.readNodeGraphFromFile(name, nullptr))
                describe(root, 0, second);
            else
                second = "none\n";
            dropTowerNodes();
            AutoreleasePool::getInstance()->clear();
            EXPECT_EQ(second + again.text, text + trace.text) << name << " read again";
        }
        const uint64_t digest = testing_support::digestOf(text + trace.text);
        char line[160];
        // Written as an entry of the included table, the digest padded to 16 hex digits. The fixed
        // parts take 35 characters, which leaves room for a name of 124.
        std::snprintf(line, sizeof line, "    { \"%s\", 0x%016llxull },\n", name.c_str(), (unsigned long long)digest);
        table += line;
        auto recorded = kRecorded.find(name);
        if (recorded == kRecorded.end())
            ADD_FAILURE() << "no digest recorded for " << name;
        else
            EXPECT_EQ(recorded->second, digest) << name << "\n" << text << trace.text;
    }
    // The loop finds layouts without a digest; this finds digests whose layout is no longer among
    // the names.
    EXPECT_EQ(kRecorded.size(), names.size());
    EXPECT_GT(nodes, 10000u);
    // The variable only has to be set, even to nothing. The table holds the layouts that matched
    // as well.
    if (HasFailure() && std::getenv("VARIZERI_PRINT_LAYOUT_DIGESTS"))
        std::printf("%s", table.c_str());
}

} // namespace
