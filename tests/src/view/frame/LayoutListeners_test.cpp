// Layouts read and let go leave nothing behind: every shipped layout read through the game's view
// loaders without being shown (on a device with a network, so that no screen tells it has none)
// and dropped again, pass after pass, leaves the event dispatcher with the listeners it had and the
// action manager with the targets outside the scene it had (what a layout shows in the scene, a
// floor's banner, runs there). Actions waiting on a node that never entered the scene do not keep
// it alive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/event.h"
#include "engine/jni.h"
#include "engine/layoutreader.h"
#include "mylib/common/platformmgr.h"
#include "mylib/component/ViewNode.h"
#include "support/screendriver.h"
#include "support/shippedlayouts.h"

namespace
{

using namespace engine;

using testing_support::dropTowerNodes;

// The targets whose actions wait, which are those of nodes outside the scene.
std::size_t waitingTargets(ActionManager* actions)
{
    const std::vector<Node*> running = actions->pauseAllRunningActions();
    actions->resumeTargets(running);
    return actions->getNumberOfTargets() - running.size();
}

class LayoutListenersTest : public testing_support::GameScreenFixture
{
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        JniBridge::registerStaticMethod(
            kAppActivityClass, "getNetState", "()I", [](const std::vector<JniValue>&) -> JniValue { return 1; });
    }
    void TearDown() override
    {
        JniBridge::unregisterStaticMethod(kAppActivityClass, "getNetState", "()I");
        GameScreenFixture::TearDown();
    }
};

TEST_F(LayoutListenersTest, ALayoutReadAndLetGoLeavesNoListenerAndNoActionTarget)
{
    startGame();
    GameView::registerCCBILoaders();
    EventDispatcher* events = director->getEventDispatcher();
    ActionManager* actions = director->getActionManager();
    const std::vector<std::string> names = testing_support::shippedLayoutNames();
    ASSERT_GT(names.size(), 300u);
    for (int pass = 0; pass < 2; ++pass)
        for (const std::string& name : names) {
            const std::size_t listeners = events->getListenerCount();
            const std::size_t targets = waitingTargets(actions);
            {
                LayoutReader reader(NodeLoaderLibrary::getInstance());
                Node* root = reader.readNodeGraphFromFile(name, nullptr);
                if (root) {
                    root->retain();
                    root->release();
                }
            }
            dropTowerNodes();
            AutoreleasePool::getInstance()->clear();
            EXPECT_EQ(events->getListenerCount(), listeners) << name << " in pass " << pass + 1;
            EXPECT_EQ(waitingTargets(actions), targets) << name << " in pass " << pass + 1;
        }
}

// A node that runs an action outside the scene goes when its last holder lets go; one in the scene
// is held while it is there, and let go again when it leaves without its actions being stopped.
TEST_F(LayoutListenersTest, WaitingActionsDoNotKeepANodeAlive)
{
    startGame();
    ActionManager* actions = director->getActionManager();
    const std::size_t targets = actions->getNumberOfTargets();
    auto* outside = new Node();
    outside->runAction(DelayTime::create(10));
    EXPECT_EQ(outside->getReferenceCount(), 1u);
    EXPECT_EQ(actions->getNumberOfTargets(), targets + 1);
    outside->release();
    EXPECT_EQ(actions->getNumberOfTargets(), targets);

    auto* shown = new Node();
    shown->runAction(DelayTime::create(10));
    scene->addChild(shown);
    EXPECT_EQ(shown->getReferenceCount(), 3u);
    shown->removeFromParentAndCleanup(false);
    EXPECT_EQ(shown->getReferenceCount(), 1u);
    EXPECT_TRUE(actions->isTargetPaused(shown));
    scene->addChild(shown);
    EXPECT_FALSE(actions->isTargetPaused(shown));
    EXPECT_EQ(shown->getReferenceCount(), 3u);
    frames(1);
    EXPECT_EQ(actions->getNumberOfRunningActionsInTarget(shown), 1u);
    shown->release();
    shown->removeFromParent();
    EXPECT_EQ(actions->getNumberOfTargets(), targets);
}

} // namespace
