// Pictures of the screens a run passes through, for people reviewing it. Once a folder is set
// (the command line's `--pictures DIR`), every screen the root view switches to is pictured a
// second later, when its opening has played (later while a notice box covers it, once it is
// answered), into a PNG named by its order and the screen's layout ("003-ui-main.png"); a screen
// left sooner is pictured as the next one comes, from the last frame that showed it (a screen
// whose scene goes before a frame drew it has none). Off while no folder is set; a picture that
// cannot be written is logged and the run goes on.
#pragma once

#include <string>

#include "engine/node.h"

class ScreenPictures
{
public:
    // An empty folder switches the pictures off; the folder is made when missing.
    static bool setFolder(const std::string& folder);
    static const std::string& getFolder();
    static void screenShown(engine::Node* screen);
    // The screens go with their scene: the one still to be pictured is pictured from the last
    // frame when a frame showed it, and dropped otherwise.
    static void screensLeft();
    // A picture of the last frame, now, as "NN-name.png" in the folder; false when off or not written.
    static bool takePicture(const std::string& name);
    static int getCount();
    // True while the screen shown last waits for its picture.
    static bool isPending();
};
