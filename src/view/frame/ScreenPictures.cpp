#include "src/view/frame/ScreenPictures.h"

#include <sys/stat.h>

#include <cstdio>

#include "engine/director.h"
#include "engine/framepicture.h"
#include "mylib/common/output.h"
#include "mylib/component/ViewNode.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/MessageView.h"

namespace
{

std::string s_folder;
int s_count = 0;
// The screen shown last whose picture is still to come, and the number of its showing.
std::string s_pending;
int s_showing = 0;
// The director's frame count when the pending screen showed: the last frame shows it only once a
// frame has been drawn since.
uint64_t s_shownAt = 0;
constexpr float kFrame = 1.0f / 60;

// "ccb/ui/main" gives "ui-main"; a name is kept to letters, digits, '-' and '_'.
std::string pictureName(const std::string& layout)
{
    std::string name = layout.rfind("ccb/", 0) == 0 ? layout.substr(4) : layout;
    for (char& c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!plain)
            c = '-';
    }
    return name.empty() ? std::string("screen") : name;
}

// A notice box over the screens (the play-time notice, a question the game asks on its own).
bool noticeShown()
{
    const engine::Node* layer = GameView::singleton()->getLayer(GAME_LAYER_MESSAGE);
    if (!layer)
        return false;
    for (const engine::Node* child : layer->getChildren())
        if (dynamic_cast<const MessageView*>(child) && child->isVisible())
            return true;
    return false;
}

// The pending screen is pictured once no notice box covers it and a frame has been drawn without
// one; while one shows it waits frame by frame, until the screen is left.
void pictureWhenClear(int showing, bool coveredBefore)
{
    if (showing != s_showing || s_pending.empty())
        return;
    const bool covered = noticeShown();
    if (covered || coveredBefore) {
        // A box gone in this frame still shows in the frame drawn last: once more in the next.
        GameView::singleton()->delayAction(kFrame, [showing, covered] { pictureWhenClear(showing, covered); });
        return;
    }
    ScreenPictures::takePicture(s_pending);
    s_pending.clear();
}

} // namespace

bool ScreenPictures::setFolder(const std::string& folder)
{
    s_folder.clear();
    s_count = 0;
    s_pending.clear();
    if (folder.empty())
        return true;
    std::string path = folder;
    if (path.back() != '/')
        path += '/';
    // The folder and any folder above it that is missing.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    struct stat st {
    };
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        OutputString(OUTPUT_ERROR, 10, "pictures: no folder %s", path.c_str());
        return false;
    }
    s_folder = path;
    return true;
}

const std::string& ScreenPictures::getFolder()
{
    return s_folder;
}

int ScreenPictures::getCount()
{
    return s_count;
}

bool ScreenPictures::isPending()
{
    return !s_folder.empty() && !s_pending.empty();
}

bool ScreenPictures::takePicture(const std::string& name)
{
    if (s_folder.empty())
        return false;
    char order[16];
    std::snprintf(order, sizeof order, "%03d-", ++s_count);
    const std::string path = s_folder + order + pictureName(name) + ".png";
    if (!engine::writeLastFramePicture(path)) {
        OutputString(OUTPUT_WARNING, 8, "pictures: %s not written", path.c_str());
        return false;
    }
    return true;
}

void ScreenPictures::screensLeft()
{
    if (s_pending.empty())
        return;
    // The last frame still shows the screen left, when one was drawn since it showed; a screen
    // left before any frame drew it has no picture.
    if (engine::Director::getInstance()->getTotalFrames() > s_shownAt)
        takePicture(s_pending);
    else
        OutputString(OUTPUT_INFO, 10, "pictures: %s left before a frame showed it", s_pending.c_str());
    s_pending.clear();
}

void ScreenPictures::screenShown(engine::Node* screen)
{
    if (s_folder.empty() || !screen)
        return;
    screensLeft();
    auto* view = dynamic_cast<ViewNode*>(screen);
    s_pending = view ? view->getCCBFileName() : screen->getName();
    if (s_pending.empty())
        s_pending = "screen";
    s_shownAt = engine::Director::getInstance()->getTotalFrames();
    const int showing = ++s_showing;
    GameView::singleton()->delayAction(1.0f, [showing] { pictureWhenClear(showing, false); });
}
