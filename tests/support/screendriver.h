// Drives the game's screens as a player would, for the screen tests: the game scene started from
// the shipped data with the root view in it, members found by name in the scene tree, taps and
// drags through the engine's touch dispatcher at a member's place on screen, frames stepped, and
// what the screens did read back: the client messages posted (by name, with chosen payload keys),
// the tree of a node, the layers' contents. Everything the game keeps process-wide goes at the end.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/layoutreader.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/mylib.h"
#include "mylib/common/tools.h"
#include "mylib/component/CaptureView.h"
#include "mylib/component/DragView.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/view/frame/CongratulationView.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/MaskView.h"
#include "support/messagelog.h"
#include "support/outputmask.h"
#include "support/pump.h"
#include "support/worldteardown.h"

namespace testing_support
{

// The first node of the subtree (the root included) with the name, depth first; null when none.
inline engine::Node* findNode(engine::Node* root, const std::string& name)
{
    if (!root)
        return nullptr;
    if (root->getName() == name)
        return root;
    for (engine::Node* child : root->getChildren())
        if (engine::Node* found = findNode(child, name))
            return found;
    return nullptr;
}

// The box the node's content covers on screen, in world coordinates (scale and rotation taken as
// the smallest upright box around its corners).
inline engine::Rect screenBox(engine::Node* node)
{
    const engine::Size& size = node->getContentSize();
    const engine::Vec2 corners[] = { node->convertToWorldSpace(engine::Vec2(0, 0)),
        node->convertToWorldSpace(engine::Vec2(size.width, 0)), node->convertToWorldSpace(engine::Vec2(0, size.height)),
        node->convertToWorldSpace(engine::Vec2(size.width, size.height)) };
    float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    for (const engine::Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        y0 = std::min(y0, c.y);
        x1 = std::max(x1, c.x);
        y1 = std::max(y1, c.y);
    }
    return engine::Rect(x0, y0, x1 - x0, y1 - y0);
}

// Whether two nodes' boxes on screen share more than an edge.
inline bool screenBoxesOverlap(engine::Node* a, engine::Node* b)
{
    const engine::Rect ra = screenBox(a), rb = screenBox(b);
    return ra.getMinX() < rb.getMaxX() && rb.getMinX() < ra.getMaxX() && ra.getMinY() < rb.getMaxY()
        && rb.getMinY() < ra.getMaxY();
}

// The node's centre in world coordinates.
inline engine::Vec2 centreOf(engine::Node* node)
{
    const engine::Size& size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

// "name(Class)" lines, two spaces a level, of the visible subtree.
inline std::string sceneTree(engine::Node* node, int depth = 0)
{
    if (!node || !node->isVisible())
        return std::string();
    std::string line(std::size_t(depth) * 2, ' ');
    line += (node->getName().empty() ? std::string("-") : node->getName()) + "(" + engine::typeNameOf(node) + ")\n";
    for (engine::Node* child : node->getChildren())
        line += sceneTree(child, depth + 1);
    return line;
}

class GameScreenFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        _saved_paths = files->getSearchPaths();
        files->setSearchPaths({ VARIZERI_RES_DIR });
        InitMyLib();
        ASSERT_TRUE(InitLang(std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua", "data/string.csv", "-en"));
        director = engine::Director::getInstance();
        _log = new MessageLog();
    }

    void TearDown() override
    {
        CongratulationView::destroySingleton();
        GameView::destroySingleton();
        CaptureView::destroySingleton();
        FloatMessage::destroySingleton();
        DragView::destroySingleton();
        tearDownWorld(_log, _saved_paths);
        engine::NodeLoaderLibrary::destroyInstance();
        engine::AutoreleasePool::getInstance()->clear();
    }

    // The game scene as the first scene shows it; the first frame has run (the launch message is
    // posted, not yet delivered).
    void startGameUnsettled()
    {
        scene = GameView::createScene();
        root = GameView::singleton();
        director->runWithScene(scene);
        director->mainLoop(0);
    }
    // The game scene started and the start screen's own login answered (by the server the session
    // points at, or by its failed connection), so that the login's wait veil is down before a test
    // taps, however slowly the answer comes.
    void startGame()
    {
        startGameUnsettled();
        frames(2);
        PumpUntilAnswered();
    }

    void frames(int n) { director->runFrames(n); }
    void seconds(float s) { frames(int(s * 60.0f + 0.5f)); }

    // Records the named client messages from now on, with the payload keys given for each.
    void listen(const std::string& name, const std::vector<std::string>& keys = {})
    {
        unsigned number = MsgMap::singleton()->getMsgNumber(name);
        ASSERT_NE(number, 0u) << name;
        _log->names[number] = name;
        _log->keys[number] = keys;
        MsgCenter::singleton()->addReceiver(number, _log, static_cast<MsgHandler>(&MessageLog::receive));
    }
    const std::vector<std::string>& messages() const { return _log->lines; }
    void clearMessages() { _log->lines.clear(); }

    void post(const std::string& name, engine::Ref* payload = nullptr)
    {
        MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber(name), payload);
    }
    static engine::Dictionary* payload(const std::map<std::string, std::string>& values)
    {
        engine::Dictionary* dict = engine::Dictionary::create();
        for (auto& v : values)
            dict->setString(v.first, v.second);
        return dict;
    }

    // The member with the name under the running scene (or under `under`), visible or not.
    engine::Node* member(const std::string& name, engine::Node* under = nullptr) const
    {
        return findNode(under ? under : director->getRunningScene(), name);
    }
    // A tap on the member's centre through the touch dispatcher, then one frame; false when the
    // member is missing.
    bool tap(const std::string& name, engine::Node* under = nullptr)
    {
        return tap(member(name, under));
    }
    // A tap on the node's centre, then one frame; false when there is none.
    bool tap(engine::Node* node)
    {
        if (!node)
            return false;
        tapAt(centreOf(node));
        return true;
    }
    void tapAt(const engine::Vec2& point)
    {
        director->getEventDispatcher()->tap(1, point);
        frames(1);
    }
    // A drag from the node's centre to the world point in a few moves, a frame each.
    void dragTo(engine::Node* from, const engine::Vec2& to, bool cancel = false)
    {
        ASSERT_NE(from, nullptr);
        engine::Vec2 start = centreOf(from);
        engine::EventDispatcher* touches = director->getEventDispatcher();
        touches->touchBegan(1, start);
        frames(1);
        const int steps = 6;
        for (int i = 1; i <= steps; ++i) {
            touches->touchMoved(1, engine::Vec2(start.x + (to.x - start.x) * float(i) / steps,
                                       start.y + (to.y - start.y) * float(i) / steps));
            frames(1);
        }
        if (cancel)
            touches->touchCancelled(1, to);
        else
            touches->touchEnded(1, to);
        frames(1);
    }
    // A drag from the member's centre by the offset in `steps` moves, a frame each.
    bool drag(const std::string& name, const engine::Vec2& offset, int steps = 8)
    {
        engine::Node* node = member(name);
        if (!node)
            return false;
        engine::Vec2 from = centreOf(node);
        engine::EventDispatcher* touches = director->getEventDispatcher();
        touches->touchBegan(1, from);
        for (int i = 1; i <= steps; ++i) {
            touches->touchMoved(1,
                engine::Vec2(from.x + offset.x * float(i) / float(steps), from.y + offset.y * float(i) / float(steps)));
            frames(1);
        }
        touches->touchEnded(1, engine::Vec2(from.x + offset.x, from.y + offset.y));
        frames(1);
        return true;
    }

    // The layout file of the current full screen, empty when layer 1 is empty.
    std::string currentScreen() const
    {
        auto* view = dynamic_cast<ViewNode*>(root->getFirstSubView(GAME_LAYER_SCREEN));
        return view ? view->getCCBFileName() : std::string();
    }
    std::size_t layerSize(EGameLayer layer) const { return root->getLayer(layer)->getChildrenCount(); }

    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr;
    GameView* root = nullptr;

private:
    std::vector<std::string> _saved_paths;
    MessageLog* _log = nullptr;
    // Errors of level 8 and up are written, so that tests can read check failures.
    OutputMaskGuard _mask { 0xff000888u };
};

} // namespace testing_support
