/*
 * Fills the placeholder words of a game text from the current player. Without a player, following
 * pet or pet template the word becomes empty; an unknown word is put back in angle brackets.
 */
#include "src/control/GameController.h"

#include "mylib/common/tools.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Pet.h"

std::string GameController::parseGameWord(const std::string& text) const
{
    return ParseString(text, [this](const std::string& word, std::string& out) {
        if (word == "rolename") {
            out = _my_player ? _my_player->getName() : std::string();
        } else if (word == "petname") {
            Pet* pet = _my_player ? _my_player->getFollowingPet() : nullptr;
            out = pet && pet->getTemplate() ? pet->getTemplate()->getName() : std::string();
        } else {
            out = "<" + word + ">";
        }
        return true;
    });
}
