/*
 * Builds the figures of monsters, bosses and pets from lists of model ids and fits their
 * animations, sounds and speech bubbles to the template. Each create function runs an init that
 * loads the first id as the main model, adds the others and then puts on the skin. A monster node
 * keeps the template's id and looks the template up again when it speaks or dies. A boss also
 * points to a surrounding frame node that plays along with its death, and holds a reference to it
 * only while standing outside it.
 */
#include "src/view/tower/MonsterNode.h"

#include "engine/seams.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Pet.h"
#include "src/view/town/DialogView.h"

namespace
{

// Every model of the node wears its skin "1".
void wearSkinOne(const std::vector<CustomSkeleton*>& skels)
{
    for (CustomSkeleton* skel : skels)
        skel->setSkin("1");
}

} // namespace

std::string MonsterNode::modelFile(int id)
{
    // Padded to three digits: 7 gives "avatar/npc/007", while 1234 keeps its four digits.
    return StringWithFormat("avatar/npc/%03u", unsigned(id));
}

MonsterNode* MonsterNode::createWithMonster(Monster* monster, float scale)
{
    return engine::createWithInitFunction<MonsterNode>(
        [&](MonsterNode* node) { return node->initWithMonster(monster, scale); });
}

MonsterNode* MonsterNode::createWithModelIDs(const std::vector<int>& ids, float scale)
{
    return engine::createWithInitFunction<MonsterNode>(
        [&](MonsterNode* node) { return node->initWithModelIDs(ids, scale); });
}

bool MonsterNode::initWithModelIDs(const std::vector<int>& ids, float scale)
{
    // An empty list fails here, before ids[0] is read.
    if (ids.empty())
        return false;
    // The same path serves as model and as atlas; PetNode is the one that takes them from two
    // lists.
    if (!initWithFile(modelFile(ids[0]), modelFile(ids[0]), scale))
        return false;
    for (std::size_t i = 1; i < ids.size(); ++i)
        addModelWithFile(modelFile(ids[i]), modelFile(ids[i]), scale);
    // Comes after the loop, so that the added models are in _skels and get the skin too.
    wearSkinOne(_skels);
    return true;
}

bool MonsterNode::initWithMonster(Monster* monster, float scale)
{
    if (!monster) {
        CheckFailed("m", __FILE__, __func__, __LINE__);
        return false;
    }
    // A monster without a template gives an empty list, so the init below fails and is logged.
    std::vector<int> ids = monster->getTemplate() ? monster->getTemplate()->getModelIDs() : std::vector<int>();
    if (!initWithModelIDs(ids, scale)) {
        CheckFailed("this->initWithModelIDs(ids, scale)", __FILE__, __func__, __LINE__);
        return false;
    }
    // The models have to be loaded before the unit's values and its first animation are applied.
    updateWithUnit(monster);
    animateWithState(true, 1);
    return true;
}

void MonsterNode::updateWithUnit(Unit* unit)
{
    UnitNode::updateWithUnit(unit);
    auto* m = dynamic_cast<Monster*>(unit);
    MYLIB_CHECK_RETURN_VOID(m);
    MonsterTemplate* temp = m->getTemplate();
    // A missing template gives an empty name and the id 0, while level, rank and attack still come
    // from the monster.
    setUnitName(temp ? temp->getName() : std::string());
    setLevel(m->getLevel());
    setRank(m->getRank());
    setMinAttack(m->getFinMinAttack());
    setMaxAttack(m->getFinMaxAttack());
    setTemplateID(temp ? temp->getID() : 0);
}

void MonsterNode::showPopupDialog(const std::string& text, float seconds)
{
    // A dialog that exists is reused with the new text, and its side and offset stay as they were
    // first chosen.
    if (_popup_dialog) {
        _popup_dialog->show(text, seconds);
        return;
    }
    // Found through the stored id, so no Monster object is needed here. With an id that has no
    // template nothing is shown.
    MonsterTemplate* temp = EntityMgr::singleton()->getTemplate<MonsterTemplate>(getTemplateID());
    if (!temp)
        return;
    addPopupDialog(getDirection() == Direction::LEFT ? 1 : 0, temp->getTipsOffset(), text, seconds);
}

void MonsterNode::relaxAnimate()
{
    playOnStateTrack({ "stand-2-3", "stand-1-3" });
}

void MonsterNode::dieAnimate()
{
    UnitNode::dieAnimate();
    if (_fixed_bottom_root)
        _fixed_bottom_root->removeAllChildren();
    MonsterTemplate* temp = EntityMgr::singleton()->getTemplate<MonsterTemplate>(getTemplateID());
    MYLIB_CHECK_RETURN_VOID(temp);
    int count = temp->getDeadSoundsCount();
    // Also keeps the remainder below from dividing by zero. With 3 sounds the index is 0, 1 or 2.
    if (count > 0) {
        std::string sound = temp->getDeadSoundWithIndex(int(engine::arc4random() % unsigned(count)));
        AudioMgr::singleton()->playSound("media/sound/" + sound, false, 0, 0, 0, 1.0f, 0.0f, 1.0f);
    }
}

// ---- boss --------------------------------------------------------------------------------------

BossNode* BossNode::createWithMonster(Monster* monster, float scale)
{
    return engine::createWithInitFunction<BossNode>(
        [&](BossNode* node) { return node->initWithMonster(monster, scale); });
}

BossNode* BossNode::createWithModelIDs(const std::vector<int>& ids, float scale)
{
    return engine::createWithInitFunction<BossNode>([&](BossNode* node) { return node->initWithModelIDs(ids, scale); });
}

BossNode::~BossNode()
{
    // Only a reference this node took itself is given back; a frame that merely contains the boss
    // is not released.
    if (_super_node_held)
        _super_node->release();
}

// Only the parent chain is walked: a parent that goes clears its children's links, so every node
// met here is alive, and the frame pointer is compared, never followed.
bool BossNode::standsInSuperNode() const
{
    for (engine::Node* node = getParent(); node; node = node->getParent())
        if (node == _super_node)
            return true;
    return false;
}

ShowNode* BossNode::getSuperNode() const
{
    if (!_super_node)
        return nullptr;
    // The pointer is handed out only while the frame is surely alive: held by this node, or found
    // among its parents. Otherwise it may be stale, and callers get null.
    return _super_node_held || standsInSuperNode() ? _super_node : nullptr;
}

void BossNode::setSuperNode(ShowNode* node)
{
    if (node == _super_node)
        return;
    // Given back through the pool, so the old frame is not destroyed in the middle of this call.
    if (_super_node_held)
        _super_node->autorelease();
    // Stored before the check, because standsInSuperNode compares the parents with _super_node.
    _super_node = node;
    _super_node_held = false;
    if (node && !standsInSuperNode()) {
        node->retain();
        _super_node_held = true;
    }
}

void BossNode::setParent(engine::Node* parent)
{
    // Runs first, since standsInSuperNode starts from the new parent. When the boss is taken out
    // of its frame no new reference is made, and getSuperNode answers null from then on.
    MonsterNode::setParent(parent);
    // Once inside its frame the boss lets the frame's tree keep it (holding it too would make a
    // cycle); the reference goes back through the pool, as the frame may have no other owner yet.
    if (_super_node_held && standsInSuperNode()) {
        _super_node_held = false;
        _super_node->autorelease();
    }
}

UnitAnimate BossNode::getAnimateWithState()
{
    UnitAnimate animate = UnitNode::getAnimateWithState();
    Unit* unit = findUnit();
    // Matches by prefix, so any attack animation the base picks is replaced by one of five at
    // random, for example "attack-4-2" for facing 2. Without a unit the facing is 1. The second
    // part of the pair stays as the base gave it.
    if (animate.first.compare(0, 6, "attack") == 0) {
        int d = unit ? clampedFacing(unit->getDirection()) : 1;
        animate.first = StringWithFormat("attack-%d-%d", int(engine::arc4random() % 5 + 1), d);
    } else if (unit && unit->getState() == UnitState::DEAD) {
        animate.first = "deathloop-1-3";
    }
    return animate;
}

void BossNode::dieAnimate()
{
    // UnitNode's and MonsterNode's versions are not called, so the template's death sound is not
    // played and the fixed bottom root is not emptied here.
    spineAnimates(3, { "death-1-3", "deathloop-1-3" }, true, 1);
    if (ShowNode* frame = getSuperNode())
        frame->runAnimation("death");
}

void BossNode::deadAnimate()
{
    // Goes straight to the loop, without the "death-1-3" that dieAnimate plays first.
    spineAnimate(3, "deathloop-1-3", true, 1);
    if (ShowNode* frame = getSuperNode())
        frame->runAnimation("deathloop");
}

// ---- pet ---------------------------------------------------------------------------------------

PetNode* PetNode::createWithModelIDs(const std::vector<int>& models, const std::vector<int>& atlases, float scale)
{
    return engine::createWithInitFunction<PetNode>(
        [&](PetNode* node) { return node->initWithModelIDs(models, atlases, scale); });
}

PetNode* PetNode::createWithPet(Pet* pet, float scale)
{
    return engine::createWithInitFunction<PetNode>([&](PetNode* node) { return node->initWithPet(pet, scale); });
}

bool PetNode::initWithModelIDs(const std::vector<int>& models, const std::vector<int>& atlases, float scale)
{
    // The lists are read in pairs by index, so they must be equally long. Models {5, 6} with
    // atlases {5, 9} load 005 with 005, then 006 with atlas 009.
    if (models.empty() || models.size() != atlases.size())
        return false;
    if (!initWithFile(MonsterNode::modelFile(models[0]), MonsterNode::modelFile(atlases[0]), scale))
        return false;
    for (std::size_t i = 1; i < models.size(); ++i)
        addModelWithFile(MonsterNode::modelFile(models[i]), MonsterNode::modelFile(atlases[i]), scale);
    wearSkinOne(_skels);
    return true;
}

bool PetNode::initWithPet(Pet* pet, float scale)
{
    if (!pet || !pet->getTemplate())
        return false;
    PetTemplate* temp = pet->getTemplate();
    // The star picks both lists, so a pet can look different at another star; a node already built
    // keeps its models.
    if (!initWithModelIDs(temp->getModelIDs(pet->getStar()), temp->getAtlasIDs(pet->getStar()), scale))
        return false;
    // Set only once the models have loaded, so a failed init leaves the key untouched.
    setIndexKey(pet->getIndexKey());
    return true;
}

void PetNode::relaxAnimate()
{
    playOnStateTrack({ "stand-2-3", "stand-1-3" });
}

void PetNode::showPopupDialog(const std::string& text, float seconds)
{
    // Uses the base's dialog as it is, without the template offset that MonsterNode looks up.
    UnitNode::showPopupDialog(text, seconds);
}
