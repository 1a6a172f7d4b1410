/*
 * Ties the class names written in layout files to loaders that build the matching views, so the
 * layout reader can create this directory's screens and their parts. Registration has to come
 * before any of these layouts is read, because the reader finds a loader by its name string.
 */
#include "src/view/items/ItemLoaders.h"

#include "src/view/frame/GameView.h"
#include "src/view/items/AlchemyView.h"
#include "src/view/items/BreakupView.h"
#include "src/view/items/FashionView.h"
#include "src/view/items/ForgeView.h"
#include "src/view/items/ItemView.h"
#include "src/view/items/PackageView.h"
#include "src/view/items/PropItem.h"
#include "src/view/items/SendItemView.h"
#include "src/view/items/ShopView.h"
#include "src/view/items/ShortcutView.h"
#include "src/view/items/SmithyView.h"
#include "src/view/items/WareHouseView.h"

void registerItemLoaders(engine::NodeLoaderLibrary* library)
{
    // The string is the lookup key and must equal the class name in the layout file exactly; the
    // template argument decides which type is built.
    library->registerNodeLoader("PropItem", createLoader<PropItemLoader>());
    library->registerNodeLoader("ItemView", createLoader<GameViewLoader<ItemView>>());
    library->registerNodeLoader("CleanNoticeView", createLoader<GameViewLoader<CleanNoticeView>>());
    library->registerNodeLoader("BatchSellView", createLoader<GameViewLoader<BatchSellView>>());
    library->registerNodeLoader("PackageView", createLoader<GameViewLoader<PackageView>>());
    library->registerNodeLoader("SmithyView", createLoader<GameViewLoader<SmithyView>>());
    library->registerNodeLoader("RemouldButton", createLoader<GameViewLoader<RemouldButton>>());
    library->registerNodeLoader("AlchemyView", createLoader<GameViewLoader<AlchemyView>>());
    library->registerNodeLoader("BreakupView", createLoader<GameViewLoader<BreakupView>>());
    library->registerNodeLoader("ForgeView", createLoader<GameViewLoader<ForgeView>>());
    // The forge's pages are read from a layout of their own, so page and cell need loaders beside
    // the one of ForgeView.
    library->registerNodeLoader("RecipePage", createLoader<GameViewLoader<RecipePage>>());
    library->registerNodeLoader("RecipeCell", createLoader<GameViewLoader<RecipeCell>>());
    library->registerNodeLoader("FashionView", createLoader<GameViewLoader<FashionView>>());
    library->registerNodeLoader("SendItemView", createLoader<GameViewLoader<SendItemView>>());
    library->registerNodeLoader("ShopView", createLoader<GameViewLoader<ShopView>>());
    // These last two bring their own loader classes instead of the GameViewLoader template.
    library->registerNodeLoader("WareHouseView", WareHouseViewLoader::create());
    library->registerNodeLoader("ShortcutView", ShortcutViewLoader::create());
}
