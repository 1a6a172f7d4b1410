/*
 * Ties seven events view classes and three battle pass and sign-in screens' names to loaders made
 * by the GameViewLoader template, so that a layout can ask for a view by its string.
 */
#include "src/view/events/EventLoaders.h"

#include "src/view/events/BPInfoView.h"
#include "src/view/events/BattlePassView.h"
#include "src/view/events/EndlessView.h"
#include "src/view/events/RouletteView.h"
#include "src/view/events/SevenView.h"
#include "src/view/frame/GameView.h"

void registerEventLoaders(engine::NodeLoaderLibrary* library)
{
    // The template argument is checked by the compiler but the string is not: a slip in a key
    // still builds and shows only when that name is looked up.
    library->registerNodeLoader("SevenView", createLoader<GameViewLoader<SevenView>>());
    library->registerNodeLoader("RouletteView", createLoader<GameViewLoader<RouletteView>>());
    library->registerNodeLoader("NewRouletteView", createLoader<GameViewLoader<NewRouletteView>>());
    library->registerNodeLoader("BattlePassView", createLoader<GameViewLoader<BattlePassView>>());
    library->registerNodeLoader("BPRewardItem", createLoader<GameViewLoader<BPRewardItem>>());
    library->registerNodeLoader("BPTaskItem", createLoader<GameViewLoader<BPTaskItem>>());
    library->registerNodeLoader("BPInfoView", createLoader<GameViewLoader<BPInfoView>>());
    library->registerNodeLoader("EndlessEntryView", createLoader<GameViewLoader<EndlessEntryView>>());
    library->registerNodeLoader("EndlessReadyView", createLoader<GameViewLoader<EndlessReadyView>>());
    library->registerNodeLoader("EndlessRewardView", createLoader<GameViewLoader<EndlessRewardView>>());
}
