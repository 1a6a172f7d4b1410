/*
 * Gives the tower scene one set of free functions for its unit models, so that callers can work
 * with plain node pointers and need none of the concrete classes. The create functions hand over
 * to the factory of the matching class. The others find out the kind of a node by dynamic_cast, so
 * a null pointer or a node of another kind is accepted: actions then do nothing and questions get
 * a neutral answer. No state is kept between calls.
 */
#include "src/view/tower/TowerUnits.h"

#include "src/model/player/MyPlayer.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Pet.h"
#include "src/view/tower/CustomSkeleton.h"
#include "src/view/tower/HeroNode.h"
#include "src/view/tower/MonsterNode.h"
#include "src/view/tower/UnitNode.h"

namespace tower_units
{

ViewNode* createHero(MyPlayer* player)
{
    return HeroNode::createWithHero(player);
}
ViewNode* createPet(Pet* pet, float scale)
{
    return PetNode::createWithPet(pet, scale);
}
ViewNode* createMonster(Monster* monster, float scale)
{
    return MonsterNode::createWithMonster(monster, scale);
}
ViewNode* createBossWithMonster(Monster* monster, float scale)
{
    return BossNode::createWithMonster(monster, scale);
}
ViewNode* createBossWithModels(const std::vector<int>& models, float scale)
{
    return BossNode::createWithModelIDs(models, scale);
}
// A show node that is null or of another class is passed on as null. buildBossMap relies on this,
// as it calls here before it tests whether the show layout was loaded.
void setBossSuperNode(ViewNode* boss, ViewNode* show)
{
    if (auto* b = dynamic_cast<BossNode*>(boss))
        b->setSuperNode(dynamic_cast<ShowNode*>(show));
}
void bossDead(ViewNode* boss)
{
    if (auto* b = dynamic_cast<BossNode*>(boss))
        b->deadAnimate();
}
void heroDie(ViewNode* hero)
{
    if (auto* h = dynamic_cast<HeroNode*>(hero))
        h->dieAnimate();
}
unsigned indexKeyOf(engine::Node* node)
{
    auto* unit = dynamic_cast<UnitNode*>(node);
    return unit ? unit->getIndexKey() : 0;
}
bool isUnit(engine::Node* node)
{
    return dynamic_cast<UnitNode*>(node) != nullptr;
}
bool isMonster(engine::Node* node)
{
    return dynamic_cast<MonsterNode*>(node) != nullptr;
}
void animateWithState(ViewNode* unit, bool loop, float rate)
{
    if (auto* u = dynamic_cast<UnitNode*>(unit))
        u->animateWithState(loop, rate);
}
void setInView(engine::Node* unit, bool inView)
{
    if (auto* u = dynamic_cast<UnitNode*>(unit))
        u->setInView(inView);
}
// The flag is read from the main skeleton, so a unit without one counts as out of view.
bool isInView(engine::Node* unit)
{
    auto* u = dynamic_cast<UnitNode*>(unit);
    return u && u->getMainSkeleton() && u->getMainSkeleton()->getInView();
}
// A node that is no unit is its own root. For a unit the result is handed over as it is, and
// _addMonster tests it for null before use.
engine::Node* frontRoot(engine::Node* unit)
{
    auto* u = dynamic_cast<UnitNode*>(unit);
    return u ? u->getFrontRoot() : unit;
}
engine::Node* fixedFrontRoot(engine::Node* unit)
{
    auto* u = dynamic_cast<UnitNode*>(unit);
    return u ? u->getFixedFrontRoot() : unit;
}
engine::Node* fixedBottomRoot(engine::Node* unit)
{
    auto* u = dynamic_cast<UnitNode*>(unit);
    return u ? u->getFixedBottomRoot() : unit;
}
// Unlike the root functions this gives null for a node that is no unit, so a caller can tell that
// there is no slot.
engine::Node* slotNode(engine::Node* unit, const std::string& slot)
{
    auto* u = dynamic_cast<UnitNode*>(unit);
    return u ? u->getSlotNode(slot) : nullptr;
}

} // namespace tower_units
