/*
 * Ties the class names of the town screens to the loaders that make their nodes, in one function
 * that fills the library it is given. Panels stand beside the cells, items and bars that are built
 * from layouts of their own. The registration has to come before a layout naming one of these
 * classes is loaded.
 */
#include "src/view/town/TownLoaders.h"

#include "src/view/frame/GameView.h"
#include "src/view/town/CampView.h"
#include "src/view/town/CodeView.h"
#include "src/view/town/CreateView.h"
#include "src/view/town/DLCView.h"
#include "src/view/town/DialogView.h"
#include "src/view/town/DiaryView.h"
#include "src/view/town/LaunchView.h"
#include "src/view/town/LeaderboardView.h"
#include "src/view/town/MailView.h"
#include "src/view/town/MainView.h"
#include "src/view/town/MissionView.h"
#include "src/view/town/NickNameView.h"

// The library must not be null, as it is used unchecked. In each line the string and the template
// argument name the same class; a new view needs its own line here.
void registerTownLoaders(engine::NodeLoaderLibrary* library)
{
    library->registerNodeLoader("DialogView", createLoader<GameViewLoader<DialogView>>());
    library->registerNodeLoader("PopupDialog", createLoader<GameViewLoader<PopupDialog>>());
    library->registerNodeLoader("MainView", createLoader<GameViewLoader<MainView>>());
    library->registerNodeLoader("CampView", createLoader<GameViewLoader<CampView>>());
    library->registerNodeLoader("DLCView", createLoader<GameViewLoader<DLCView>>());
    library->registerNodeLoader("MailView", createLoader<GameViewLoader<MailView>>());
    library->registerNodeLoader("MailItem", createLoader<GameViewLoader<MailItem>>());
    library->registerNodeLoader("MailContent", createLoader<GameViewLoader<MailContent>>());
    library->registerNodeLoader("MailBirdButton", createLoader<GameViewLoader<MailBirdButton>>());
    library->registerNodeLoader("LeaderboardView", createLoader<GameViewLoader<LeaderboardView>>());
    library->registerNodeLoader("LeaderboardCell", createLoader<GameViewLoader<LeaderboardCell>>());
    library->registerNodeLoader("LeaderboardDetail", createLoader<GameViewLoader<LeaderboardDetail>>());
    library->registerNodeLoader("MissionView", createLoader<GameViewLoader<MissionView>>());
    // Needed besides MissionView, which builds its bars at run time from separate layouts and asks
    // for them under this class name.
    library->registerNodeLoader("MissionBar", createLoader<GameViewLoader<MissionBar>>());
    library->registerNodeLoader("CodeView", createLoader<GameViewLoader<CodeView>>());
    library->registerNodeLoader("DiaryView", createLoader<GameViewLoader<DiaryView>>());
    library->registerNodeLoader("DiaryCell", createLoader<GameViewLoader<DiaryCell>>());
    library->registerNodeLoader("DiaryContent", createLoader<GameViewLoader<DiaryContent>>());
    library->registerNodeLoader("LaunchView", createLoader<GameViewLoader<LaunchView>>());
    library->registerNodeLoader("CreateView", createLoader<GameViewLoader<CreateView>>());
    // NickNameView::createFromCCB() passes this same string, so a rename has to change both places
    // together.
    library->registerNodeLoader("NickNameView", createLoader<GameViewLoader<NickNameView>>());
}
