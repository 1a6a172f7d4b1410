/*
 * Ties the class names used in the pets layouts to loaders that create the matching C++ classes.
 */
#include "src/view/pets/PetLoaders.h"

#include "src/view/frame/GameView.h"
#include "src/view/pets/LobbyView.h"
#include "src/view/pets/PetDetailView.h"
#include "src/view/pets/PetListView.h"
#include "src/view/pets/PetSkillFrame.h"
#include "src/view/pets/PetUpgradeView.h"

// Must run before any of these layouts is read. Each string has to equal the class name given at
// creation: PetListView, for one, asks for its rows as "PetListCell". A new view class in these
// screens needs its own entry here.
void registerPetLoaders(engine::NodeLoaderLibrary* library)
{
    library->registerNodeLoader("LobbyView", createLoader<GameViewLoader<LobbyView>>());
    library->registerNodeLoader("SummonButton", createLoader<GameViewLoader<SummonButton>>());
    library->registerNodeLoader("PetListView", createLoader<GameViewLoader<PetListView>>());
    library->registerNodeLoader("PetListCell", createLoader<GameViewLoader<PetListCell>>());
    library->registerNodeLoader("PetDetailView", createLoader<GameViewLoader<PetDetailView>>());
    library->registerNodeLoader("PetUpgradeView", createLoader<GameViewLoader<PetUpgradeView>>());
    library->registerNodeLoader("PetEvolveView", createLoader<GameViewLoader<PetEvolveView>>());
    library->registerNodeLoader("PetSkillFrame", createLoader<GameViewLoader<PetSkillFrame>>());
    library->registerNodeLoader("PetSkillButton", createLoader<GameViewLoader<PetSkillButton>>());
}
