// The loaders of every screen family, registered by the root view before its first screen: the app
// is the one place that knows all families, so that the frame beneath them names none.
#include "src/view/events/EventLoaders.h"
#include "src/view/frame/GameView.h"
#include "src/view/items/ItemLoaders.h"
#include "src/view/pets/PetLoaders.h"
#include "src/view/store/StoreLoaders.h"
#include "src/view/tower/TowerLoaders.h"
#include "src/view/town/TownLoaders.h"

void GameView::registerCCBILoaders()
{
    engine::NodeLoaderLibrary* library = engine::NodeLoaderLibrary::getInstance();
    registerFrameLoaders(library);
    registerTownLoaders(library);
    registerTowerLoaders(library);
    registerItemLoaders(library);
    registerStoreLoaders(library);
    registerPetLoaders(library);
    registerEventLoaders(library);
}
