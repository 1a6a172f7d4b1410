/*
 * Puts up a fresh game scene, switches it to the hub and opens its panels one after another, each
 * closed before the next. The show functions share a path: open the view, let in the replies it
 * needs, print what the view or the player holds, take the picture and close. A mail's content and
 * a ranked player's detail are put up by the server's reply, so they are looked for on the panel
 * layer after the wait. A failed panel does not stop the later ones, and the scene is taken down
 * at the end in either case.
 */
#include "linux/walk/HubPanels.h"

#include <cstdio>
#include <string>

#include "engine/director.h"
#include "linux/walk/GameScreens.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/StoryTask.h"
#include "src/view/frame/BackView.h"
#include "src/view/town/CodeView.h"
#include "src/view/town/DiaryView.h"
#include "src/view/frame/GameView.h"
#include "src/view/town/LeaderboardView.h"
#include "src/view/town/MailView.h"
#include "src/view/town/MissionView.h"
#include "src/view/frame/ScreenPictures.h"
#include "src/view/tower/TaskPanel.h"
#include "src/view/tower/TaskView.h"

namespace hub_panels
{

namespace
{

engine::Director* director()
{
    return engine::Director::getInstance();
}

// Frames for a panel's opening, then its picture when pictures are on.
bool picture(const char* name)
{
    // The frames run with pictures off as well, so that the panel's opening is played in both
    // kinds of run.
    director()->runFrames(40);
    if (ScreenPictures::getFolder().empty())
        return true;
    const bool taken = game_screens::takePicture(name);
    if (!taken)
        std::printf("panels: the picture %s was not written\n", name);
    return taken;
}

// Closes the view and lets its closing play.
void closeView(ViewNode* view)
{
    // Null is accepted, since a view that a reply should have brought may not have come.
    if (view)
        view->close();
    director()->runFrames(30);
}

// The cast fails when the file gives no view and also when it gives one of another class; both
// return null with a line printed. The view is set to remove itself on closing, so the returned
// pointer must not be used after closeView. Without a parent it goes on the root view's panel
// layer.
template <class T> T* openPanel(const char* file, engine::Node* parent)
{
    auto* panel = dynamic_cast<T*>(ViewNode::createFromCCB(file, nullptr));
    if (!panel) {
        std::printf("panels: %s did not open\n", file);
        return nullptr;
    }
    panel->setAutoRemove(true);
    if (parent)
        parent->addChild(panel);
    else
        GameView::singleton()->addSubView(panel, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
    panel->open();
    return panel;
}

// Looks at the layer's direct children only, not deeper, and returns the first of the class. Call
// it after the replies are in, as null may otherwise just mean that the view has not come yet.
template <class T> T* onPanelLayer()
{
    for (engine::Node* child : GameView::singleton()->getLayer(GAME_LAYER_PANEL)->getChildren())
        if (auto* view = dynamic_cast<T*>(child))
            return view;
    return nullptr;
}

bool showMail(engine::Node* windowRoot)
{
    auto* mail = openPanel<MailView>("ccb/ui/mail", windowRoot);
    if (!mail)
        return false;
    // The list is filled from the server's reply, so its size means nothing before this wait.
    game_screens::runUntilAnswered();
    std::printf("panels: mail: %zu mails\n", mail->getMails().size());
    bool ok = picture("ui/mail");
    if (!mail->getMails().empty()) {
        const MailRecord& first = mail->getMails().front();
        // The type and the number together name the mail. The request returns no view: the content
        // is picked up from the panel layer once the answer is in.
        GameSession::singleton()->sendGetMailContent(mailNumber(first, "mail_type"), mailNumber(first, "mail_id"));
        game_screens::runUntilAnswered();
        MailContent* content = onPanelLayer<MailContent>();
        std::printf("panels: mail '%s' with %zu attachments\n", mailText(first, "title").c_str(),
            content ? content->getAttachments().size() : 0);
        // The picture stands before the earlier result in the condition, so it is taken even when
        // the list's picture failed; the other way round it would be skipped. The same order is
        // used for the later pictures and panels.
        ok = picture("ui/window-6-1") && ok;
        closeView(content);
        game_screens::runUntilAnswered();
    }
    closeView(mail);
    return ok;
}

bool showLeaderboards(engine::Node* windowRoot)
{
    auto* board = openPanel<LeaderboardView>("ccb/ui/leaderboard", windowRoot);
    if (!board)
        return false;
    game_screens::runUntilAnswered();
    const std::vector<LeaderData>& ranks = board->getList(board->getTab());
    std::printf("panels: leaderboard tab %d: %zu ranks\n", board->getTab(), ranks.size());
    bool ok = picture("ui/leaderboard");
    // With no ranks, or a first rank whose roleID is 0, there is no player to ask about; the board
    // alone is then shown and decides the result.
    if (!ranks.empty() && ranks.front().roleID != 0) {
        GameSession::singleton()->sendLeaderDetail(ranks.front().roleID);
        game_screens::runUntilAnswered();
        LeaderboardDetail* detail = onPanelLayer<LeaderboardDetail>();
        std::printf("panels: rank 1 is %s\n", ranks.front().name.c_str());
        ok = picture("object/window-8-1") && ok;
        closeView(detail);
    }
    closeView(board);
    return ok;
}

bool showTasks(engine::Node* windowRoot, MyPlayer* player)
{
    auto* tasks = openPanel<TaskView>("ccb/ui/taskbar", windowRoot);
    if (!tasks)
        return false;
    director()->runFrames(20);
    // The handler is called directly for the first task, with no touch sent, to bring up its
    // detail for the picture.
    tasks->onTaskTapped(0);
    std::printf("panels: daily tasks: %d\n", player->getDailyTaskCount());
    bool ok = picture("ui/taskbar");
    closeView(tasks);

    // The tracker is the hub's own, unfolded by a tap where the player sees it and folded again
    // when he had left it so.
    const bool shown = player->getShowTask();
    // The search covers the whole running scene, because the tracker belongs to the hub and is not
    // a child of the panel just closed.
    engine::Scene* scene = director()->getRunningScene();
    auto* tracker = scene ? game_screens::findView<TaskPanel>(scene) : nullptr;
    if (!tracker) {
        std::printf("panels: the hub shows no task tracker\n");
        return false;
    }
    // Both buttons are looked up by name whether hidden or not; which of them is tapped depends on
    // the state read before, as a tap changes it.
    engine::Node* unfold = game_screens::findNamed(tracker, "unfold");
    engine::Node* fold = game_screens::findNamed(tracker, "fold");
    if (!shown && unfold)
        game_screens::tapCentre("the task tracker", unfold);
    // The setting is asked again right after the tap, with no frame between, and has to be true by
    // then. For a tracker found folded the path is: false, tap on unfold, true, picture, tap on
    // fold. One found unfolded is pictured without a tap.
    ok = player->getShowTask() && picture("object/taskpanel") && ok;
    if (!shown && fold) {
        game_screens::tapCentre("the task tracker", fold);
        director()->runFrames(30);
    }
    return ok;
}

bool showStoryTasks(engine::Node* windowRoot, MyPlayer* player)
{
    // The story tasks are the ones the scripts set.
    auto* missions = openPanel<MissionView>("ccb/ui/mission", windowRoot);
    // Null when the scripts have set no story task; the line then gives the count alone, and the
    // empty panel is still pictured.
    StoryTask* first = player->getStoryTaskWithIndex(0);
    std::printf("panels: story tasks: %d%s%s\n", player->getStoryTaskCount(), first ? ", the first: " : "",
        first ? (first->getTitle() + " - " + first->getGoal()).c_str() : "");
    const bool ok = missions && picture("ui/mission");
    closeView(missions);
    return ok;
}

bool showCodeBox()
{
    // The box needs a handler for the code entered. Nothing is typed here, and the one given turns
    // down whatever it gets.
    CodeView* box = CodeView::showCodeView(
        NewLocalStringMgr::singleton()->getString("useful_162"), "", [](const std::string&) { return false; });
    const bool ok = box && picture("ui/window-2-6");
    closeView(box);
    return ok;
}

bool showDiary(engine::Node* windowRoot, MyPlayer* player)
{
    auto* diary = openPanel<DiaryView>("ccb/ui/window-7-1", windowRoot);
    if (!diary)
        return false;
    // Zero stands for no page found yet, so the first page the player owns is kept: of the pages
    // 3, 5 and 8 with 5 and 8 owned, the result is 5.
    unsigned owned = 0;
    for (unsigned id : diary->getPageIDs())
        if (owned == 0 && player->isOwnDiary(id, nullptr))
            owned = id;
    std::printf("panels: diary: %zu pages, first found page %u\n", diary->getPageIDs().size(), owned);
    bool ok = picture("ui/window-7-1");
    // The page is created here and not by a tap in the diary, so it has to be placed by hand:
    // centred across and at 55 percent of the height, which is (320, 550) in a view of 640 by
    // 1000.
    auto* page = DiaryContent::createFromCCB("ccb/ui/window-7-2", nullptr);
    if (page) {
        const engine::Size& size = GameView::singleton()->getContentSize();
        page->setAutoRemove(true);
        page->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.55f));
        GameView::singleton()->addSubView(page, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
        // The page is filled before it opens. A player who owns no page is shown the diary's first
        // one, and an empty diary gives the number 0.
        page->updateWithID(owned != 0 ? owned : (diary->getPageIDs().empty() ? 0 : diary->getPageIDs().front()));
        page->open();
    }
    ok = page && picture("ui/window-7-2") && ok;
    closeView(page);
    closeView(diary);
    return ok;
}

} // namespace

bool showHubPanels()
{
    GameController* controller = GameController::singleton();
    director()->replaceScene(GameView::createScene());
    if (controller->hasGameSave())
        controller->loadGame();
    director()->runFrames(75);
    engine::Dictionary* go = engine::Dictionary::create();
    go->setString("from", "launch");
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_GOTO_MAIN"), go);
    director()->runFrames(2);
    game_screens::runUntilAnswered();
    director()->runFrames(75);
    // The hub's picture waits for the notices its entry brought.
    game_screens::settle("hub");
    auto* hub = dynamic_cast<BackView*>(GameView::singleton()->getFirstSubView(GAME_LAYER_SCREEN));
    MyPlayer* player = controller->getMyPlayer();
    // The panels need both, the hub to hang under and the player to read counts from; without
    // either none is opened and the result is false.
    bool ok = hub && player;
    if (ok) {
        // Panels go under the hub's window root where it has one, otherwise under the hub itself,
        // so openPanel gets a parent in either case.
        engine::Node* windowRoot = hub->getWindowRoot() ? hub->getWindowRoot() : hub;
        ok = showMail(windowRoot) && ok;
        ok = showLeaderboards(windowRoot) && ok;
        ok = showTasks(windowRoot, player) && ok;
        ok = showStoryTasks(windowRoot, player) && ok;
        ok = showCodeBox() && ok;
        ok = showDiary(windowRoot, player) && ok;
    }
    // Done also when the hub did not come, so that the game scene does not stay up after a
    // failure.
    game_screens::leaveGameScene();
    return ok;
}

} // namespace hub_panels
