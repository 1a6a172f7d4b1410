// Every caption button the screens embed ("ccb/object/button-N-KEY") holds its caption inside its
// face in each of the five languages: a caption wider than its button runs over the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/layoutreader.h"
#include "mylib/common/csvreader.h"
#include "mylib/common/mylib.h"
#include "mylib/common/tools.h"
#include "mylib/component/ViewNode.h"
#include "src/view/frame/GameView.h"
#include "support/screendriver.h"

namespace
{

class CaptionsFitTest : public testing_support::GameScreenFixture
{
};

// Lists the layouts by what is on disk, so a new caption button is covered without touching the
// tests.
std::vector<std::string> captionButtons()
{
    std::vector<std::string> names;
    const std::filesystem::path root = std::string(VARIZERI_RES_DIR);
    for (const auto& entry : std::filesystem::directory_iterator(root / "ccb/object")) {
        // Both the prefix and an underscore are required: "button-1.json" has no caption key and
        // is left out, while "button-2-package_011.json" becomes
        // "ccb/object/button-2-package_011", the form createFromCCB takes.
        const std::string file = entry.path().filename().string();
        // "button-2-package_011.json": a caption key after the button's kind.
        if (file.rfind("button-", 0) == 0 && file.find('_') != std::string::npos && entry.path().extension() == ".json")
            names.push_back("ccb/object/" + entry.path().stem().string());
    }
    // Directory order is unspecified; sorting keeps the failure report the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// Includes the node itself and goes down the whole tree. The pointers are borrowed, so they hold
// only while the tree is alive.
void collectLabels(engine::Node* node, std::vector<engine::Label*>* out)
{
    if (auto* label = dynamic_cast<engine::Label*>(node))
        out->push_back(label);
    for (engine::Node* child : node->getChildren())
        collectLabels(child, out);
}

// Reads the layout in each of the five languages and hands it to the check with the language's code.
void inEveryLanguage(const char* layout, const std::function<void(engine::Node*, const char*)>& check)
{
    // The loaders have to be registered before a layout is read, as the reader looks up its node
    // classes in that library.
    GameView::registerCCBILoaders();
    for (const char* language : { "-zhs", "-zht", "-jp", "-kr", "-en" }) {
        // The language is set before the layout is read, and the layout is read anew each time, so
        // its captions are taken in that language. An assertion here leaves this helper, not the
        // test that called it.
        ASSERT_TRUE(InitLang(std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua", "data/string.csv", language));
        engine::LayoutReader reader(engine::NodeLoaderLibrary::getInstance());
        engine::Node* root = reader.readNodeGraphFromFile(layout, nullptr);
        ASSERT_NE(root, nullptr) << layout << " " << language;
        // Holds the tree during the check. The release afterwards leaves the pool's reference, and
        // clearing the pool then frees the tree before the next language is loaded.
        root->retain();
        check(root, language);
        root->release();
        engine::AutoreleasePool::getInstance()->clear();
    }
}

TEST_F(CaptionsFitTest, EveryCaptionFitsItsButtonInEveryLanguage)
{
    GameView::registerCCBILoaders();
    const std::vector<std::string> buttons = captionButtons();
    // Guards against a moved or empty folder, with which the loops would check nothing and pass.
    ASSERT_GT(buttons.size(), 20u);
    // Collects every misfit instead of failing at the first, so one run shows the full list for
    // all languages.
    std::string wide;
    for (const char* language : { "-zhs", "-zht", "-jp", "-kr", "-en" }) {
        ASSERT_TRUE(InitLang(std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua", "data/string.csv", language));
        for (const std::string& name : buttons) {
            ViewNode* button = ViewNode::createFromCCB(name, nullptr);
            ASSERT_NE(button, nullptr) << name;
            button->retain();
            const float face = button->getContentSize().width;
            std::vector<engine::Label*> labels;
            collectLabels(button, &labels);
            for (engine::Label* label : labels) {
                // The label's own horizontal scale counts: 120 wide at 0.8 is 96 and fits a face
                // of 100. Equal widths pass as well.
                const float width = label->getContentSize().width * label->getScaleX();
                if (width > face)
                    wide += "\n  " + name + " " + language + ": \"" + label->getString() + "\" is "
                        + std::to_string(int(width)) + " wide on a face of " + std::to_string(int(face));
            }
            button->release();
        }
        // Frees the buttons of one language before the next is loaded; until then the pool still
        // holds them.
        engine::AutoreleasePool::getInstance()->clear();
    }
    EXPECT_TRUE(wide.empty()) << "captions wider than their buttons:" << wide;
}

// The side strip and the monster card name each value beside it: in every language the names and
// the values (as wide as they come) stand clear of each other.
TEST_F(CaptionsFitTest, TheStripAndTheMonsterCardKeepNamesClearOfValues)
{
    GameView::registerCCBILoaders();
    for (const char* language : { "-zhs", "-zht", "-jp", "-kr", "-en" }) {
        ASSERT_TRUE(InitLang(std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua", "data/string.csv", language));
        for (const char* layout : { "ccb/iphonex", "ccb/ui/towerenemy" }) {
            engine::LayoutReader reader(engine::NodeLoaderLibrary::getInstance());
            engine::Node* root = reader.readNodeGraphFromFile(layout, nullptr);
            ASSERT_NE(root, nullptr) << layout;
            root->retain();
            std::vector<engine::Node*> cells;
            std::vector<engine::Node*> all;
            // An explicit stack walks the tree, so `all` ends up with the root and every
            // descendant; the order doesn't matter for the pairing below.
            std::vector<engine::Node*> stack = { root };
            while (!stack.empty()) {
                engine::Node* node = stack.back();
                stack.pop_back();
                all.push_back(node);
                for (engine::Node* child : node->getChildren())
                    stack.push_back(child);
            }
            for (engine::Node* node : all) {
                const std::string& name = node->getName();
                // The suffix takes five characters, and a sixth makes sure that something stands
                // before it. "hp_name" would look for "hp", while a bare "_name" is skipped.
                if (name.size() < 6 || name.compare(name.size() - 5, 5, "_name") != 0)
                    continue;
                // "x_name" names the value "x"; a name of its own ("lv_name") has none.
                engine::Node* value = testing_support::findNode(root, name.substr(0, name.size() - 5));
                if (!value)
                    continue;
                // Only nodes that hold text are set to the wide sample. A value of another kind is
                // compared at the size the layout gives it.
                if (auto* text = dynamic_cast<engine::LabelProtocol*>(value))
                    text->setString("100%");
                cells.push_back(node);
                cells.push_back(value);
            }
            // Names and values go in together, so 20 entries are ten pairs. Fewer would mean that
            // the naming pattern no longer finds the cells.
            EXPECT_GE(cells.size(), 20u) << layout;
            // Compares each pair once, names with names and values with values too: 20 cells make
            // 190 comparisons.
            for (std::size_t a = 0; a < cells.size(); ++a)
                for (std::size_t b = a + 1; b < cells.size(); ++b)
                    EXPECT_FALSE(testing_support::screenBoxesOverlap(cells[a], cells[b]))
                        << layout << " " << language << ": " << cells[a]->getName() << " and " << cells[b]->getName();
            root->release();
            engine::AutoreleasePool::getInstance()->clear();
        }
    }
}

// A recipe's name stands on one line of its cell in every language.
TEST_F(CaptionsFitTest, EveryRecipeNameFitsItsCellOnOneLine)
{
    GameView::registerCCBILoaders();
    std::vector<std::string> keys;
    CSVReader recipes;
    ASSERT_TRUE(recipes.load("data/recipe.csv", ',', 1));
    // Gathers keys, not texts, because the text for a key depends on the language set later.
    // Returning true goes on to the next row.
    recipes.forEachDataRow([&keys](engine::Dictionary* row) {
        keys.push_back(row->valueForKey("RecipeName"));
        return true;
    });
    ASSERT_FALSE(keys.empty());
    // One cell per language is enough: its label takes each recipe's name in turn, and the label's
    // own width decides where the text wraps.
    inEveryLanguage("ccb/ui/alchemy-1-2", [&keys](engine::Node* cell, const char* language) {
        auto* name = dynamic_cast<engine::Label*>(testing_support::findNode(cell, "name_label"));
        EXPECT_NE(name, nullptr);
        for (const std::string& key : keys) {
            if (!name)
                break;
            // Looks the key up in the language that inEveryLanguage has just set, so the same key
            // gives another text on each pass.
            name->setString(NewLocalStringMgr::singleton()->getString(key.c_str()));
            EXPECT_EQ(name->getLines().size(), 1u) << language << " " << key << ": " << name->getString();
        }
    });
}

// The wishing well's three wishes stand inside their buttons in every language.
TEST_F(CaptionsFitTest, EveryWishFitsItsButton)
{
    inEveryLanguage("ccb/ui/albus-event", [](engine::Node* well, const char* language) {
        for (int i = 0; i < 3; ++i) {
            engine::Node* button = testing_support::findNode(well, "wish_button_" + std::to_string(i));
            engine::Node* text = testing_support::findNode(well, "wish-" + std::to_string(i) + "-text");
            EXPECT_TRUE(button && text) << i;
            // The failed expectation doesn't stop the lambda, so a missing node is skipped here
            // before its box is read.
            if (!button || !text)
                continue;
            // Both boxes are in screen coordinates, so the scales and offsets of parents are
            // included. Just the left and right edges are compared, and touching them is allowed.
            const engine::Rect face = testing_support::screenBox(button);
            const engine::Rect words = testing_support::screenBox(text);
            EXPECT_GE(words.getMinX(), face.getMinX()) << language << " " << i;
            EXPECT_LE(words.getMaxX(), face.getMaxX()) << language << " " << i;
        }
    });
}

// The character sheet names its equipment score beside the number, clear of it in every language.
TEST_F(CaptionsFitTest, TheSheetsScoreIsNamedBesideIt)
{
    inEveryLanguage("ccb/ui/package", [](engine::Node* sheet, const char* language) {
        auto* title = dynamic_cast<engine::Label*>(testing_support::findNode(sheet, "score_title"));
        auto* score = dynamic_cast<engine::Label*>(testing_support::findNode(sheet, "score"));
        EXPECT_TRUE(title && score) << language;
        if (!title || !score)
            return;
        // Checks that the title really comes from the string table; a fixed text in the layout
        // would differ in some language.
        EXPECT_EQ(title->getString(), NewLocalStringMgr::singleton()->getString("package_050")) << language;
        // Five wide digits stretch the number before the boxes are compared, as a short score
        // could hide an overlap.
        score->setString("88888");
        EXPECT_FALSE(testing_support::screenBoxesOverlap(title, score)) << language;
    });
}

} // namespace
