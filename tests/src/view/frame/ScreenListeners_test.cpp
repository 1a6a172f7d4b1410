// Screens leave no event listener behind: every screen and panel of ccb/ui opened over the hub with
// the player signed in to the real server (the replies they ask for answered), removed again, many
// times over, and the listeners of the event dispatcher counted after each.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/event.h"
#include "mylib/component/ViewNode.h"
#include "support/hubscreens.h"
#include "support/pump.h"

namespace
{

std::vector<std::string> screenLayouts()
{
    std::vector<std::string> names;
    const std::filesystem::path root = std::string(VARIZERI_RES_DIR);
    for (const auto& entry : std::filesystem::directory_iterator(root / "ccb" / "ui"))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            names.push_back(std::filesystem::relative(entry.path(), root).replace_extension().generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

class ScreenListenersTest : public testing_support::HubScreenFixture
{
};

TEST_F(ScreenListenersTest, ARemovedScreenLeavesNoListener)
{
    ASSERT_TRUE(signIn());
    post("C_GOTO_MAIN", payload({ { "from", "camp" } }));
    seconds(1.2f);
    engine::EventDispatcher* events = director->getEventDispatcher();
    int screens = 0;
    for (const std::string& name : screenLayouts()) {
        // What the hub or the screen before still waits for comes in before the count is taken.
        testing_support::PumpUntilAnswered();
        frames(2);
        const std::size_t before = events->getListenerCount();
        bool opened = false;
        for (int time = 0; time < 5; ++time) {
            ViewNode* view = ViewNode::createFromCCB(name, nullptr);
            if (!view)
                break;
            opened = true;
            view->setPosition(root->getCenter());
            root->addSubView(view, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
            frames(3);
            testing_support::PumpUntilAnswered();
            frames(2);
            view->removeFromParent();
            frames(2);
            EXPECT_EQ(events->getListenerCount(), before) << name << " opened and removed " << time + 1 << " times";
        }
        screens += opened;
    }
    EXPECT_GT(screens, 100);
}

} // namespace
