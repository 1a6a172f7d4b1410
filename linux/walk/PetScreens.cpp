/*
 * Walks the pet hall, a summon, the pet list and one pet's detail with its panels, by tapping
 * nodes, running frames and finding each view by type. Each stage needs the view opened by the one
 * before: the hall gives the list, the list's first row gives the detail, and the detail gives the
 * pet. A missing hall or player ends the walk at once, while later failures only clear the result
 * flag so that the closing steps still run.
 */
#include "linux/walk/PetScreens.h"

#include <cstdio>
#include <string>

#include "engine/director.h"
#include "linux/walk/GameScreens.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/world/Pet.h"
#include "src/view/frame/GameView.h"
#include "src/view/pets/LobbyView.h"
#include "src/view/pets/PetDetailView.h"
#include "src/view/pets/PetListView.h"
#include "src/view/pets/PetUpgradeView.h"
#include "src/view/frame/ScreenPictures.h"

namespace pet_screens
{

namespace
{

constexpr unsigned kContract = 700001;

bool picture(const char* name)
{
    return ScreenPictures::getFolder().empty() || game_screens::takePicture(name);
}

using game_screens::findView;

// A tap on the node's centre through the touch dispatcher, as a player's finger.
void tap(engine::Node* node)
{
    // A missing node is ignored here, so it shows only when the view it should have opened is not
    // found.
    if (!node)
        return;
    game_screens::tapCentre("pets", node);
    engine::Director::getInstance()->runFrames(1);
}

void waitForVeil(int frames)
{
    // Returns once the mask is 0 or the frames are used up, so callers cannot take the veil to be
    // down.
    engine::Director* director = engine::Director::getInstance();
    for (int i = 0; i < frames && Veil::singleton()->getMask() != 0; ++i)
        director->runFrames(1);
}

} // namespace

bool walkPetScreens()
{
    engine::Director* director = engine::Director::getInstance();
    GameController* controller = GameController::singleton();
    // Into the pet hall as a player goes: the hub's camp button, then the camp's pet button.
    if (game_screens::enterCampFromHub() && game_screens::tapScreenButton("camp", "pet_button")) {
        // The screen layer's first view must become the hall within 600 frames; the check below
        // catches the case where it does not.
        for (int i = 0; i < 600 && !dynamic_cast<LobbyView*>(GameView::singleton()->getFirstSubView(GAME_LAYER_SCREEN)); ++i)
            director->runFrames(1);
        game_screens::runUntilAnswered();
        director->runFrames(30);
    }

    GameView* root = GameView::singleton();
    auto* hall = dynamic_cast<LobbyView*>(root->getFirstSubView(GAME_LAYER_SCREEN));
    MyPlayer* player = controller->getMyPlayer();
    bool ok = hall && player;
    if (!ok) {
        game_screens::leaveGameScene();
        return false;
    }
    // The contract is the one the welcome mail gave, or one bought in the shop.
    std::printf("pets: %d pet contracts in the bag\n", player->getPackage()->findItemNumberWithID(kContract));
    hall->updateSummonContent();
    director->runFrames(10);
    std::printf("pets: the hall over %s, %d pets owned, contract slot %u\n", game_screens::currentScreen().c_str(),
        player->getOwnPetCount(), hall->getSummonButton() ? hall->getSummonButton()->getContractID() : 0u);
    ok = picture("ui/pet") && ok;
    director->runFrames(5);

    // A contract ID of 0 skips the summon without failing the walk.
    if (hall->getSummonButton() && hall->getSummonButton()->getContractID() != 0) {
        tap(hall->getSummonButton());
        director->runFrames(40);
        // Pictured before the veil wait, 40 frames after the tap; the counts are printed only
        // after that wait.
        ok = picture("ui/pet-summon") && ok;
        waitForVeil(400);
        std::printf("pets: summoned, %d pets owned, %d pet contracts left\n", player->getOwnPetCount(),
            player->getPackage()->findItemNumberWithID(kContract));
    }

    tap(game_screens::findNamed(hall, "list_button"));
    director->runFrames(30);
    PetListView* list = findView<PetListView>(hall);
    ok = list && picture("ui/pet-list") && ok;
    director->runFrames(5);
    // Without a list or its scroll the row is null, the tap does nothing, and the missing detail
    // then makes the result false.
    engine::Node* row = list && list->getScroll() ? list->getScroll()->getItemByIndex(0) : nullptr;
    tap(row);
    director->runFrames(60);
    PetDetailView* detail = findView<PetDetailView>(root->getLayer(GAME_LAYER_PANEL));
    Pet* pet = detail ? player->getOwnPetWithID(detail->getPetID()) : nullptr;
    ok = detail && pet && picture("ui/pet-2") && ok;
    director->runFrames(5);
    if (detail && pet) {
        std::printf("pets: the detail of %s, %d stars, level %d\n", pet->getTemplate()->getName().c_str(),
            pet->getStar(), pet->getLevel());
        tap(game_screens::findNamed(detail, "switch_button"));
        director->runFrames(5);
        ok = picture("ui/pet-2-story") && ok;
        director->runFrames(5);
        tap(game_screens::findNamed(detail, "switch_button"));

        tap(game_screens::findNamed(detail, "upgrade_button"));
        director->runFrames(30);
        // A missing feeding panel is no failure: the same picture is taken either way, and only
        // that picture decides the result.
        if (auto* feeding = findView<PetUpgradeView>(detail->getLevelUpRoot())) {
            std::printf("pets: feeding offers %zu foods, %zu picked\n", feeding->getFoods().size(),
                feeding->getSelection().size());
            ok = picture("ui/pet-2-2") && ok;
            director->runFrames(5);
            feeding->close();
            director->runFrames(30);
        } else {
            std::printf("pets: no feeding panel (the pet is at its cap or the bag holds no food)\n");
            ok = picture("ui/pet-2-2") && ok;
        }

        // The evolution panel as it shows for a pet at its cap with its genes; the pet is put back.
        const int level = pet->getLevel();
        const int genes = pet->getGeneCount();
        const int exp = pet->getExp();
        // Below star 5 the pet is raised to its level limit and given the gene count for its next
        // evolution before the panel is opened. The old values are saved first. From star 5 on it
        // is shown unchanged.
        if (pet->getStar() < 5) {
            pet->setLevel(pet->getLevelLimit());
            pet->setGeneCount(pet->getNextEvolveCount());
        }
        tap(game_screens::findNamed(detail, "evolve_button"));
        director->runFrames(30);
        ok = picture("ui/pet-2-1") && ok;
        director->runFrames(5);
        if (auto* evolve = findView<PetEvolveView>(detail->getEvolveRoot())) {
            // The number is the current star plus one, so a pet at star 3 prints 4.
            std::printf("pets: the evolution panel shows star %d\n", pet->getStar() + 1);
            evolve->close();
            director->runFrames(40);
        }
        // The restore stands outside the panel check, so it runs even if no panel opened. An early
        // return added between the change and this point would leave the pet with its raised level
        // and genes. The star is not changed here, so the template data is copied for the current
        // star and the saved level.
        pet->setLevel(level);
        pet->setGeneCount(genes);
        pet->setExp(exp);
        pet->copyTemplateData(pet->getStar(), level);
        detail->close();
        director->runFrames(30);
    }
    // Closed after the detail, and also when no detail opened.
    if (list)
        list->close();
    director->runFrames(30);
    game_screens::leaveGameScene();
    return ok;
}

} // namespace pet_screens
