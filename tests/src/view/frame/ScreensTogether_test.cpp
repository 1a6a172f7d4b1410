// Screens that show at the same time (the bag beside the shop and the warehouse, two message boxes,
// a buff panel opened again before the first has gone, the hub under its panels, the pet's detail
// under its feeding panel) keep their members out of the table of named views, where the second of
// a name would push out the first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "mylib/component/ViewNode.h"
#include "support/itemscreen.h"

namespace
{

using testing_support::ItemScreenFixture;

class ScreensTogetherTest : public ItemScreenFixture
{
};

TEST_F(ScreensTogetherTest, MembersOfScreensShownTogetherTakeNoNamesFromEachOther)
{
    const std::vector<std::vector<const char*>> together = {
        { "ccb/ui/package", "ccb/ui/shop", "ccb/ui/warehouse" },
        { "ccb/ui/window-1-1", "ccb/ui/window-1-1" },
        { "ccb/ui/buffshop", "ccb/ui/buffshop" },
        { "ccb/ui/buffad", "ccb/ui/buffad" },
        { "ccb/ui/joystick", "ccb/ui/joystick" },
        { "ccb/ui/main", "ccb/ui/mail", "ccb/ui/window-1-1" },
        { "ccb/ui/main", "ccb/ui/alchemy" },
        { "ccb/ui/main", "ccb/ui/window-2-7" },
        { "ccb/ui/camp", "ccb/ui/skill" },
        { "ccb/ui/pet-2", "ccb/ui/pet-2-2" },
        { "ccb/ui/pet-2", "ccb/ui/pet-2-1" },
        { "ccb/ui/window-3-1", "ccb/ui/shop" },
        { "ccb/object/fx/trail_white", "ccb/object/fx/trail_white" },
    };
    for (const auto& files : together) {
        std::string group;
        std::vector<ViewNode*> shown;
        engine::LogCapture log;
        for (const char* file : files) {
            group += std::string(group.empty() ? "" : " + ") + file;
            ViewNode* view = ViewNode::createFromCCB(file, nullptr);
            ASSERT_NE(view, nullptr) << file;
            view->setPosition(root->getCenter());
            root->addSubView(view, GAME_LAYER_PANEL, 20);
            shown.push_back(view);
            frames(1);
        }
        seconds(0.5f);
        for (const std::string& line : log.lines())
            EXPECT_EQ(line.find("have same name"), std::string::npos) << group << ": " << line;
        for (ViewNode* view : shown)
            view->removeFromParent();
        frames(2);
    }
}

} // namespace
