// What the hub, the camp and the extra area share: the hero standing in the scene, the badge of
// unspent skill points, the floating message of a result code, the reading of a reply's code and the
// characters' chatter in speech bubbles.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/value.h"
#include "src/model/world/GameDefine.h"

class HeroNode;
class MainInfoView;

namespace hub_parts
{

// Turns the player to the direction and stands his model, named "myplayer", in the root; null
// without a player or a root.
HeroNode* standHero(engine::Node* root, Direction direction);
// Turns the player and plays the hero's state animation again.
void turnHero(HeroNode* hero, Direction direction);
// The player has skill points left to spend.
bool hasUnspentSkillPoints();
// The text of a result code as a floating message for 3 s.
void showCode(int code);
// A reply's result code "r"; codes 0, 1 and 8 show nothing, any other is shown. True for 0.
bool replyAccepted(engine::Dictionary* dict);
// One chatter step: with the chance (percent) and saving enabled, a tip of one of the characters
// (drawn in turn) is posted as "C_POPUP_DIALOG" with the character's name.
void chatter(unsigned chance, const std::vector<std::string>& characters);
void post(const char* name, engine::Ref* payload);
// Opens the character panel on its bag page, first creating it under the parent when `panel` is
// null; `bag` hears true when the bag opens and false when it closes (the owner's camera zoom).
void openInfoPanel(MainInfoView*& panel, engine::Node* parent, const std::function<void(bool)>& bag);

} // namespace hub_parts
