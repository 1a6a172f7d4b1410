/*
 * Ties class names used in layout files to the loaders that build their nodes. The nodes of the
 * tower scene come from registerTowerNodeLoaders, and the other views and cells are added to the
 * same library one by one.
 */
#include "src/view/tower/TowerLoaders.h"

#include "src/view/frame/GameView.h"
#include "src/view/tower/DeathView.h"
#include "src/view/tower/EnemyInfoView.h"
#include "src/view/tower/ExploreOpView.h"
#include "src/view/tower/IPhoneXView.h"
#include "src/view/tower/JoystickView.h"
#include "src/view/tower/MiniMapView.h"
#include "src/view/tower/NPCNode.h"
#include "src/view/tower/SkillButton.h"
#include "src/view/tower/SkillView.h"
#include "src/view/tower/TaskPanel.h"
#include "src/view/tower/TaskView.h"
#include "src/view/tower/TowerDoneView.h"
#include "src/view/tower/TowerListView.h"
#include "src/view/tower/TowerView.h"
#include "src/view/tower/WishView.h"

// Has to run before a layout naming one of these classes is read, because the reader finds a
// loader by its string. Each string must match the class name written in the layout exactly;
// renaming a class in one place only breaks that link without a compile error.
void registerTowerLoaders(engine::NodeLoaderLibrary* library)
{
    // The scene itself with the nodes of its floor.
    registerTowerNodeLoaders(library);
    library->registerNodeLoader("JoystickView", createLoader<JoystickViewLoader>());
    library->registerNodeLoader("MiniMapView", createLoader<MiniMapViewLoader>());
    library->registerNodeLoader("ExploreOpView", createLoader<ExploreOpViewLoader>());
    library->registerNodeLoader("EnemyInfoView", createLoader<EnemyInfoViewLoader>());
    library->registerNodeLoader("IPhoneXView", createLoader<IPhoneXViewLoader>());
    library->registerNodeLoader("WishView", createLoader<WishViewLoader>());
    library->registerNodeLoader("SkillView", createLoader<SkillViewLoader>());
    // Parts placed inside a larger view, such as this cell, need an entry of their own, as the
    // reader looks up the class of each nested node too.
    library->registerNodeLoader("SkillCell", createLoader<SkillCellLoader>());
    library->registerNodeLoader("LearnSkillView", createLoader<LearnSkillViewLoader>());
    library->registerNodeLoader("LearnSkillButton", createLoader<LearnSkillButtonLoader>());
    // GameViewLoader<T> serves view classes that have no loader class of their own here.
    library->registerNodeLoader("NPCNode", createLoader<GameViewLoader<NPCNode>>());
    library->registerNodeLoader("TaskPanel", createLoader<GameViewLoader<TaskPanel>>());
    library->registerNodeLoader("TaskView", createLoader<GameViewLoader<TaskView>>());
    library->registerNodeLoader("TaskButton", createLoader<GameViewLoader<TaskButton>>());
    library->registerNodeLoader("TaskBar", createLoader<GameViewLoader<TaskBar>>());
    library->registerNodeLoader("TowerListView", createLoader<GameViewLoader<TowerListView>>());
    library->registerNodeLoader("DeathView", createLoader<GameViewLoader<DeathView>>());
    library->registerNodeLoader("DeathButton", createLoader<DeathButtonLoader>());
    library->registerNodeLoader("TowerDoneView", createLoader<GameViewLoader<TowerDoneView>>());
}
