/*
 * Registers the loaders of the store views and their cells with the node loader library, each
 * under its class name. The library has to receive these entries before a layout that uses one of
 * the names is loaded. The view headers are included because the loader templates are instantiated
 * with the view classes themselves.
 */
#include "src/view/store/StoreLoaders.h"

#include "src/view/frame/GameView.h"
#include "src/view/store/BuffShopView.h"
#include "src/view/store/BuyGoldView.h"
#include "src/view/store/FeedbackView.h"
#include "src/view/store/FirstGiftView.h"
#include "src/view/store/LevelGiftView.h"
#include "src/view/store/RealNameView.h"
#include "src/view/store/SaveView.h"
#include "src/view/store/SettingView.h"

void registerStoreLoaders(engine::NodeLoaderLibrary* library)
{
    // The string is the lookup key, so it has to change together with the name used by whoever
    // loads the view; LangView::createFromCCB(), for one, asks for "LangView".
    library->registerNodeLoader("BuffShopView", createLoader<GameViewLoader<BuffShopView>>());
    library->registerNodeLoader("BuffAdView", createLoader<GameViewLoader<BuffAdView>>());
    library->registerNodeLoader("BuyGoldView", createLoader<GameViewLoader<BuyGoldView>>());
    library->registerNodeLoader("BuyCrystalView", createLoader<GameViewLoader<BuyCrystalView>>());
    // This cell uses NodeLoaderOf, while the other entries here use GameViewLoader.
    library->registerNodeLoader("BuyCrystalCell", createLoader<NodeLoaderOf<BuyCrystalCell>>());
    library->registerNodeLoader("LevelGiftView", createLoader<GameViewLoader<LevelGiftView>>());
    library->registerNodeLoader("RewardCell", createLoader<GameViewLoader<RewardCell>>());
    library->registerNodeLoader("FirstGiftView", createLoader<GameViewLoader<FirstGiftView>>());
    library->registerNodeLoader("FeedbackView", createLoader<GameViewLoader<FeedbackView>>());
    library->registerNodeLoader("RealNameView", createLoader<GameViewLoader<RealNameView>>());
    library->registerNodeLoader("SettingView", createLoader<GameViewLoader<SettingView>>());
    library->registerNodeLoader("LangView", createLoader<GameViewLoader<LangView>>());
    library->registerNodeLoader("SaveView", createLoader<GameViewLoader<SaveView>>());
    library->registerNodeLoader("SaveItem", createLoader<GameViewLoader<SaveItem>>());
}
