/*
 * Makes the nodes of the hero, pets, monsters and bosses, and lets the tower scene work on them
 * through plain functions without knowing their classes. The build picks one of two sets with the
 * same signatures, by whether the UnitNode header is found: one forwards to the model nodes, the
 * other shows a still picture for each unit. Callers pass general node pointers, and each function
 * finds the concrete class by a dynamic cast, so a null or foreign node gets a neutral answer. A
 * function added to one set needs its twin in the other.
 */
#include "src/view/TowerUnits.h"

#include "engine/sprite.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Pet.h"

#if __has_include("src/view/UnitNode.h")
#include "src/view/HeroNode.h"
#include "src/view/MonsterNode.h"
#include "src/view/UnitNode.h"
#define TOWER_UNIT_MODELS 1
#else
#define TOWER_UNIT_MODELS 0
#endif

namespace tower_units
{

#if TOWER_UNIT_MODELS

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
// Does nothing for a node that is not a BossNode, and for null, since the cast then gives null.
void setBossSuperNode(ViewNode* boss, ViewNode* show)
{
    if (auto* b = dynamic_cast<BossNode*>(boss))
        b->setSuperNode(show);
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
// Returns 0 for a node that is not a unit.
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
bool isInView(engine::Node* unit)
{
    auto* u = dynamic_cast<UnitNode*>(unit);
    return u && u->isInView();
}
// A node that is not a unit stands for itself, so the caller gets back what it passed in, null
// included.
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
// Unlike the root functions above, this has no fallback to the node itself: a foreign node gives
// null.
engine::Node* slotNode(engine::Node* unit, const std::string& slot)
{
    auto* u = dynamic_cast<UnitNode*>(unit);
    return u ? u->getSlotNode(slot) : nullptr;
}

#else

namespace
{

// The kinds of the plain views that show units while the models are not built.
enum PlainKind { PLAIN_HERO = 1, PLAIN_PET, PLAIN_MONSTER, PLAIN_BOSS };

// A picture with a kind, an index key and an in-view flag, which is all the functions below ask of
// a unit.
class PlainUnitView : public ViewNode
{
public:
    // The view's scale multiplies the picture's own: a boss made with scale 0.5 is drawn at 3.0 ×
    // 0.5 = 1.5, and its picture sits 40 × 0.5 = 20 above the origin.
    static PlainUnitView* make(PlainKind kind, unsigned ik, float scale)
    {
        auto* view = engine::createWithInit<PlainUnitView>();
        if (view) {
            view->kind = kind;
            view->ik = ik;
            view->setScale(scale);
            // Indexed by PlainKind, which starts at 1, so the first entry is a filler. The order
            // has to follow the enum.
            static const char* const kImages[] = { "", "image/object/hero.png", "image/object/pet.png",
                "image/object/monster.png", "image/object/boss.png" };
            // If the picture cannot be made, the view is still returned and still answers by kind
            // and key.
            if (engine::Sprite* body = engine::Sprite::create(kImages[kind])) {
                body->setPosition(0, 40);
                body->setScale(kind == PLAIN_BOSS ? 3.0f : 1.6f);
                view->addChild(body);
            }
        }
        return view;
    }
    PlainKind kind = PLAIN_MONSTER;
    unsigned ik = 0;
    bool inView = true;
};

PlainUnitView* plain(engine::Node* node)
{
    return dynamic_cast<PlainUnitView*>(node);
}

} // namespace

// A null player still gives a view, with key 0; the pet and monster makers below return null for
// null.
ViewNode* createHero(MyPlayer* player)
{
    return PlainUnitView::make(PLAIN_HERO, player ? player->getIndexKey() : 0, 1.0f);
}
ViewNode* createPet(Pet* pet, float scale)
{
    return pet ? PlainUnitView::make(PLAIN_PET, pet->getIndexKey(), scale) : nullptr;
}
ViewNode* createMonster(Monster* monster, float scale)
{
    return monster ? PlainUnitView::make(PLAIN_MONSTER, monster->getIndexKey(), scale) : nullptr;
}
ViewNode* createBossWithMonster(Monster* monster, float scale)
{
    return monster ? PlainUnitView::make(PLAIN_BOSS, monster->getIndexKey(), scale) : nullptr;
}
// There is no monster to name here, so the key is 0 and indexKeyOf cannot tell this boss from a
// foreign node; isUnit can.
ViewNode* createBossWithModels(const std::vector<int>&, float scale)
{
    return PlainUnitView::make(PLAIN_BOSS, 0, scale);
}
void setBossSuperNode(ViewNode*, ViewNode*) { }
void bossDead(ViewNode*) { }
void heroDie(ViewNode*) { }
unsigned indexKeyOf(engine::Node* node)
{
    PlainUnitView* u = plain(node);
    return u ? u->ik : 0;
}
bool isUnit(engine::Node* node)
{
    return plain(node) != nullptr;
}
// A boss counts as a monster here, whichever of the two boss makers built it.
bool isMonster(engine::Node* node)
{
    PlainUnitView* u = plain(node);
    return u && (u->kind == PLAIN_MONSTER || u->kind == PLAIN_BOSS);
}
void animateWithState(ViewNode*, bool, float) { }
void setInView(engine::Node* unit, bool inView)
{
    if (PlainUnitView* u = plain(unit))
        u->inView = inView;
}
bool isInView(engine::Node* unit)
{
    PlainUnitView* u = plain(unit);
    return u && u->inView;
}
// A plain view has no separate roots, so it serves as its own front and bottom root. Other nodes
// give null.
engine::Node* frontRoot(engine::Node* unit)
{
    return plain(unit) ? unit : nullptr;
}
engine::Node* fixedFrontRoot(engine::Node* unit)
{
    return plain(unit) ? unit : nullptr;
}
engine::Node* fixedBottomRoot(engine::Node* unit)
{
    return plain(unit) ? unit : nullptr;
}
engine::Node* slotNode(engine::Node*, const std::string&)
{
    return nullptr;
}

#endif

} // namespace tower_units
