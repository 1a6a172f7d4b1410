// What the tower scene and the effects ask of the unit models (UnitNode and its kinds: hero, pet,
// monsters, boss), for any node: making them for the model's units, playing the state animation,
// marking them in or out of the view, and the roots effects attach to. A node that is no unit model
// has no index key and no roots.
#pragma once

#include <string>
#include <vector>

#include "mylib/component/ViewNode.h"

class Monster;
class MyPlayer;
class Pet;

namespace tower_units
{

ViewNode* createHero(MyPlayer* player);
ViewNode* createPet(Pet* pet, float scale);
ViewNode* createMonster(Monster* monster, float scale);
ViewNode* createBossWithMonster(Monster* monster, float scale);
ViewNode* createBossWithModels(const std::vector<int>& models, float scale);
void setBossSuperNode(ViewNode* boss, ViewNode* show);
void bossDead(ViewNode* boss);
void heroDie(ViewNode* hero);

// The unit's index key; 0 for a node that is no unit model.
unsigned indexKeyOf(engine::Node* node);
bool isUnit(engine::Node* node);
bool isMonster(engine::Node* node);
void animateWithState(ViewNode* unit, bool loop, float rate);
void setInView(engine::Node* unit, bool inView);
bool isInView(engine::Node* unit);

// The roots of a unit model (the node itself when it has none of its own).
engine::Node* frontRoot(engine::Node* unit);
engine::Node* fixedFrontRoot(engine::Node* unit);
engine::Node* fixedBottomRoot(engine::Node* unit);
engine::Node* slotNode(engine::Node* unit, const std::string& slot);

} // namespace tower_units
