// The player's learned skills (learning, upgrading, the fight bar, the explore skill, the passive
// effects, using one), its pets (owning, following, the checks of feeding and evolving) with the
// cost of a revival, and the red and blue bottles with their limits and cooldowns.
#include "src/model/player/MyPlayer.h"

#include <algorithm>

#include "mylib/common/behavior.h"
#include "mylib/common/output.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/GameRecord.h"
#include "src/model/player/MyPlayerParts.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/world/ExploreOpBehavior.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Pet.h"

using myplayer_parts::postMessage;
using myplayer_parts::saturate;

namespace
{

// Ids of the explore skills. getExploreSkill looks for them in this order, and useSkill picks
// their operation by id.
constexpr unsigned kSkillPickup = 108000;
constexpr unsigned kSkillTeleport = 108001;
constexpr unsigned kSkillOpenMap = 108002;
// Minimum rest, after a skill is used, for the other skills that forEachUsingSkill visits; a
// longer rest is left alone.
constexpr float kOtherSkillCooldown = 2.0f;

} // namespace

// Skills

HeroSkill* MyPlayer::getOwnSkill(unsigned skillID) const
{
    auto it = _own_skills.find(skillID);
    return it == _own_skills.end() ? nullptr : it->second;
}

// Zero means that no skill of the group is owned, so an entry with id 0 must not count;
// addOwnSkill refuses that id as well. Among several matches the lowest id wins, as the map is
// ordered by id.
unsigned MyPlayer::getOwnSkillIDWithGroup(int group) const
{
    for (const auto& entry : _own_skills) {
        SkillTemplate* temp = entry.second->getTemplate();
        if (entry.first != 0 && temp && temp->_group == group)
            return entry.first;
    }
    return 0;
}

// Gives 0 when the skill may be learned, otherwise the code of the first rule that fails, so the
// order of the tests decides which reason is reported.
int MyPlayer::checkLearnSkill(unsigned skillID)
{
    if (getOwnSkill(skillID))
        return 227;
    SkillTemplate* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(skillID);
    MYLIB_CHECK_RETURN(temp, 2);
    // Owning one skill of a group closes the whole group to others.
    if (getOwnSkillIDWithGroup(temp->_group) != 0)
        return 228;
    if (_used_skill_point >= getTotalSkillPoint())
        return 225;
    // The condition lists groups, not skill ids, and owning a skill from one of them is enough. An
    // empty list asks for nothing.
    if (!temp->_condition.empty()) {
        const bool opened = std::any_of(temp->_condition.begin(), temp->_condition.end(),
            [this](int group) { return getOwnSkillIDWithGroup(group) != 0; });
        if (!opened)
            return 226;
    }
    // Compares points already spent, not points left: with a requirement of 5, a player who has
    // spent 4 gets 248 even with plenty still free.
    if (_used_skill_point < temp->_point_requirement)
        return 248;
    if (GameController::singleton()->isInEndlessMap() && skillID == kSkillOpenMap)
        return 286;
    return 0;
}

int MyPlayer::learnSkill(unsigned skillID)
{
    const int code = checkLearnSkill(skillID);
    if (code != 0)
        return code;
    HeroSkill* skill = HeroSkill::createWithSkillID(skillID);
    MYLIB_CHECK_RETURN(skill, 6);
    _used_skill_point = SaturatingAdd<int>(_used_skill_point, 1);
    addOwnSkill(skill);
    // Rebuilds the passives and the bar from _own_skills, so both calls must follow addOwnSkill.
    // They also precede the script trigger, which therefore runs with the new skill in place.
    resetPassiveSkillEffect();
    updateFightSkills();
    ScriptMgr::singleton()->triggerLearnSkill(skillID);
    if (skill->getTemplate()->getType() == SKILL_TYPE_PASSIVE)
        resetPassiveSkillEffect();
    return 0;
}

void MyPlayer::addOwnSkill(HeroSkill* skill)
{
    if (!skill || skill->getSkillID() == 0)
        return;
    // Retained before the old entry is released, so that adding the very object already held
    // cannot destroy it. The map owns one reference per entry, which resetSkillPoint gives back.
    skill->retain();
    // For a new id the subscript creates a null entry, which safeRelease passes over.
    HeroSkill*& place = _own_skills[skill->getSkillID()];
    engine::safeRelease(place);
    place = skill;
}

// The same point budget as in checkLearnSkill applies: a level costs one point, just as learning
// does.
int MyPlayer::checkUpgradeSkill(unsigned skillID)
{
    SkillTemplate* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(skillID);
    MYLIB_CHECK_RETURN(temp, 2);
    HeroSkill* skill = getOwnSkill(skillID);
    if (!skill)
        return 246;
    if (skill->getLevel() >= temp->_max_level)
        return 247;
    if (_used_skill_point >= getTotalSkillPoint())
        return 225;
    return 0;
}

int MyPlayer::upgradeSkill(unsigned skillID)
{
    const int code = checkUpgradeSkill(skillID);
    if (code != 0)
        return code;
    // Cannot be null here, since checkUpgradeSkill has already refused a skill that is not owned.
    HeroSkill* skill = getOwnSkill(skillID);
    skill->addLevel(1);
    _used_skill_point = SaturatingAdd<int>(_used_skill_point, 1);
    if (skill->getTemplate()->getType() == SKILL_TYPE_PASSIVE)
        resetPassiveSkillEffect();
    return 0;
}

// Drops the learned skills with their levels and frees every spent point. With no point spent it
// answers 258 and leaves the skills alone.
int MyPlayer::resetSkillPoint()
{
    if (_used_skill_point < 1)
        return 258;
    for (auto& entry : _own_skills)
        entry.second->release();
    // The map must be emptied before the two calls below, because both walk _own_skills and its
    // pointers have just been released.
    _own_skills.clear();
    resetPassiveSkillEffect();
    updateFightSkills();
    _used_skill_point = 0;
    return 0;
}

void MyPlayer::forEachUsingSkill(const std::function<void(HeroSkill*)>& callback)
{
    MYLIB_CHECK_RETURN_VOID(callback);
    // A copy of the bar, so a callback that learns or resets skills, and thereby rebuilds
    // _fight_skills, does not disturb the loop.
    engine::RefVector<HeroSkill> bar = _fight_skills;
    for (HeroSkill* skill : bar)
        callback(skill);
    if (HeroSkill* explore = getExploreSkill())
        callback(explore);
}

HeroSkill* MyPlayer::getExploreSkill() const
{
    for (unsigned id : { kSkillPickup, kSkillTeleport, kSkillOpenMap })
        if (HeroSkill* skill = getOwnSkill(id))
            return skill;
    return nullptr;
}

HeroSkill* MyPlayer::getFightSkillWithIndex(int index) const
{
    // A negative index is answered here because the cast to std::size_t would turn it into a huge
    // one.
    return index >= 0 ? _fight_skills.at(std::size_t(index)) : nullptr;
}

// Has to be called after each change to the set of owned skills, as learnSkill and resetSkillPoint
// do, or the bar shows a stale set.
void MyPlayer::updateFightSkills()
{
    // The owned map is ordered by id, so the bar comes out ascending.
    _fight_skills.clear();
    for (auto& entry : _own_skills) {
        SkillTemplate* temp = entry.second->getTemplate();
        if (temp && temp->getType() == SKILL_TYPE_FIGHT)
            _fight_skills.pushBack(entry.second);
    }
}

// The level with equipment counted in; learned receives the bare level. Equipment raises a learned
// skill but does not grant one: without the skill both are 0. A level of 3 with benefits of 2 and
// 1 gives 6, with learned at 3.
int MyPlayer::getFinSkillLevel(unsigned skillID, int* learned)
{
    HeroSkill* skill = getOwnSkill(skillID);
    if (!skill) {
        if (learned)
            *learned = 0;
        return 0;
    }
    // Summed in 64 bits so that many benefits cannot overflow; the result is then held between 0
    // and what saturate allows.
    int64_t level = skill->getLevel();
    if (learned)
        *learned = skill->getLevel();
    forEachEquipment(
        [&](Equipment* piece) {
            level += piece->getSkillBenefit(this, skillID);
            return true;
        },
        true);
    return level < 0 ? 0 : saturate(level);
}

// Rebuilds the effects of the passives from nothing: the old buffs go first, then each owned
// passive is used again at its final level. That is why it can be called after any change of
// skills.
void MyPlayer::resetPassiveSkillEffect()
{
    removeAllSkillBuffs(false, true);
    // The ids are gathered first, so _own_skills is not being walked while the passives' effects
    // run.
    std::vector<unsigned> passives;
    for (auto& entry : _own_skills) {
        SkillTemplate* temp = entry.second->getTemplate();
        if (temp && temp->getType() == SKILL_TYPE_PASSIVE)
            passives.push_back(entry.first);
    }
    // The skill chain may be busy with a use that lasts: each passive takes its first step on a
    // chain of its own, so that its effects are attached before this returns, and whatever of it
    // lasts beyond that step joins the skill chain.
    for (unsigned id : passives) {
        Behavior* use = SkillMgr::singleton()->parseSkillUse(id, getFinSkillLevel(id), this, nullptr);
        if (!use)
            continue;
        auto* own = new BehaviorChain();
        own->append(use);
        own->update(0);
        // An idle behavior here means that the first step finished the use, leaving nothing to
        // hand over.
        Behavior* rest = own->getCurrentBehavior();
        if (!dynamic_cast<BehaviorIdle*>(rest))
            getSkillChain()->append(rest);
        // Released last, since rest is still taken from this chain when the skill chain receives
        // it.
        own->release();
    }
}

// Gives 0 or the code of the first obstacle. It looks at the player, the skill and the map but not
// at the target, which useSkill leaves to SkillMgr.
int MyPlayer::checkUseSkill(unsigned skillID)
{
    SkillTemplate* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(skillID);
    MYLIB_CHECK_RETURN(temp, 2);
    HeroSkill* skill = getOwnSkill(skillID);
    if (!skill)
        return 245;
    if (getCurMP() < getFinMPCost(skillID))
        return 221;
    SkillType type = temp->getType();
    if (type == SKILL_TYPE_PASSIVE)
        return 222;
    if (skill->getCooldown()->isCooling())
        return 224;
    GameController* controller = GameController::singleton();
    if (!controller->isInTower())
        return 223;
    GameMap* map = controller->getGameMap();
    MapTemplate* mapTemp = map ? map->getTemplate() : nullptr;
    // A missing map or template counts as not normal, so explore skills are refused then too.
    if (type == SKILL_TYPE_EXPLORE && !(mapTemp && mapTemp->isNormalMap()))
        return 223;
    if (skillID == kSkillTeleport && mapTemp && mapTemp->getMapConType() == MAP_CON_NORMAL_SPECIAL)
        return 223;
    if (isControlled())
        return 223;
    UnitState state = getState();
    // A fight skill needs the player attacking, an explore skill needs the player standing or
    // moving; other types end in 223.
    if (type == SKILL_TYPE_FIGHT)
        return state == UnitState::ATTACK ? 0 : 223;
    if (type == SKILL_TYPE_EXPLORE)
        return state == UnitState::STAND || state == UnitState::MOVE ? 0 : 223;
    return 223;
}

int MyPlayer::useSkill(unsigned skillID, Unit* target)
{
    int code = checkUseSkill(skillID);
    if (code != 0)
        return code;
    code = SkillMgr::singleton()->checkUseSkill(skillID, this, target);
    if (code != 0)
        return code;
    SkillTemplate* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(skillID);
    // Level and cost are read once, before the skill acts, so the amount drained and the amount
    // passed to afterUseSkill stay the same even if the effects change the player's attributes.
    int level = getFinSkillLevel(skillID);
    int cost = getFinMPCost(skillID);
    GameController* controller = GameController::singleton();
    if (temp->getType() == SKILL_TYPE_FIGHT) {
        // A fight skill pays before its effects run; afterUseSkill therefore leaves the mana of
        // this type alone.
        drainMP(cost);
        controller->notifyPlayerAttribChange();
        SkillMgr::singleton()->use(skillID, level, this, target);
        afterUseSkill(skillID, target, cost, true);
        return 0;
    }
    if (skillID == kSkillPickup || skillID == kSkillTeleport) {
        // Paid only when the operation is carried out.
        auto* explore = new ExploreOpBehavior(this, skillID == kSkillPickup ? EXPLORE_OP_PICKUP : EXPLORE_OP_TELEPORT);
        // The rest of the use waits for the end of the operation: if done is false, neither mana
        // nor cooldown is touched.
        explore->setEndCall([this, skillID, target, cost](bool done) { afterUseSkill(skillID, target, cost, done); });
        // Whatever the player was doing is cancelled before the append, so the operation does not
        // queue behind it.
        getBehaviorChain()->cancelAllBehaviors();
        getBehaviorChain()->append(explore);
        explore->release();
    } else if (skillID == kSkillOpenMap) {
        GameMap* map = controller->getGameMap();
        // An opened map returns before afterUseSkill, so the attempt costs nothing.
        if (!map || map->isOpened())
            return 249;
        map->setOpened(true);
        postMessage("C_OPEN_MAP");
        controller->notifyPassTrans(true);
        afterUseSkill(skillID, target, cost, true);
    }
    return 0;
}

void MyPlayer::afterUseSkill(unsigned skillID, Unit* target, int cost, bool success)
{
    if (!success)
        return;
    SkillTemplate* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(skillID);
    if (!temp)
        return;
    if (temp->getType() != SKILL_TYPE_FIGHT) {
        drainMP(cost);
        GameController::singleton()->notifyPlayerAttribChange();
    }
    // The used skill gets its full cooldown, the others at least 2: one with 5 left keeps 5, one
    // with 0.5 left is set to 2.
    forEachUsingSkill([&](HeroSkill* skill) {
        Cooldown* cooldown = skill->getCooldown();
        if (skill->getSkillID() == skillID)
            cooldown->beginCooldown(getFinSkillCooldown(skillID));
        else if (cooldown->getRestTime() < kOtherSkillCooldown)
            cooldown->beginCooldown(kOtherSkillCooldown);
    });
    if (temp->getType() == SKILL_TYPE_FIGHT || temp->getType() == SKILL_TYPE_EXPLORE)
        onUsedSkill(target, skillID, cost);
}

// Pets

Pet* MyPlayer::addOwnPet(unsigned templateId)
{
    // A pet already owned is not added twice: the duplicate becomes one gene on it, which
    // checkEvolvePet counts later.
    if (templateId != 0) {
        if (Pet* owned = getOwnPetWithID(templateId)) {
            owned->addGeneCount(1);
            if (!_following_pet)
                setFollowingPet(templateId);
            return owned;
        }
    }
    Pet* pet = EntityMgr::singleton()->createEntity<Pet>(templateId);
    if (!pet)
        return nullptr;
    EntityMgr::singleton()->addEntity(pet);
    _own_pets.pushBack(pet);
    // The first pet follows at once. This has to come after the pushBack, because setFollowingPet
    // searches _own_pets.
    if (!_following_pet)
        setFollowingPet(templateId);
    return pet;
}

Pet* MyPlayer::getOwnPetWithID(unsigned templateId) const
{
    if (templateId == 0)
        return nullptr;
    for (Pet* pet : _own_pets)
        if (pet->getTemplate() && pet->getTemplate()->getID() == templateId)
            return pet;
    return nullptr;
}

// An id that is 0 or not owned finds no pet and so leaves the player without a follower.
void MyPlayer::setFollowingPet(unsigned templateId)
{
    Pet* pet = getOwnPetWithID(templateId);
    // Retaining first keeps the pet alive when the same one is chosen again.
    engine::safeRetain(pet);
    engine::safeRelease(_following_pet);
    _following_pet = pet;
}

Pet* MyPlayer::getOwnPetWithIndex(int index) const
{
    return index >= 0 ? _own_pets.at(std::size_t(index)) : nullptr;
}

void MyPlayer::clearAllOwnPets()
{
    engine::safeRelease(_following_pet);
    for (Pet* pet : _own_pets)
        EntityMgr::singleton()->removeEntity(pet);
    // Cleared last, so the list still holds its pets while the loop takes them out of the entity
    // manager.
    _own_pets.clear();
}

namespace
{

constexpr std::size_t kMaxPetMaterials = 10;
constexpr unsigned kRevivalStone = 610008;
constexpr int kRevivalDiamonds = 600;

} // namespace

// Works out what a meal gives and costs without changing anything. The out values are filled once
// the materials are accepted, even when the answer is 101 for too little gold, so the price can
// still be shown.
int MyPlayer::checkUpgradePet(unsigned templateId, const std::set<unsigned>& materials, int* exp, int* gold)
{
    Pet* pet = getOwnPetWithID(templateId);
    if (!pet)
        return 2;
    // At its limit a pet below 5 stars gets 283, one at 5 stars or more gets 277.
    if (pet->getLevel() >= pet->getLevelLimit())
        return pet->getStar() < 5 ? 283 : 277;
    // A pet level with the player may still eat; it is refused once it is above.
    if (pet->getLevel() > _level)
        return 278;
    if (materials.empty())
        return 275;
    if (materials.size() > kMaxPetMaterials)
        return 276;
    int64_t total = 0;
    int64_t eaten = 0;
    for (unsigned ik : materials) {
        // Only what the bag holds may be eaten: a worn piece, a costume or an item kept elsewhere
        // gives nothing here, and a worn piece refuses the meal.
        bool worn = false;
        Item* item = findItemWithIK(ik, &worn);
        if (item && item->isLocked())
            return 266;
        if (worn)
            return 264;
        total += ScriptMgr::singleton()->calPetExpFromItem(item);
        eaten += item ? 1 : 0;
    }
    // A key that names no item (an item already eaten, say) costs nothing; a meal of nothing is none.
    if (eaten == 0)
        return 275;
    // Each item eaten costs the price of the pet's present level, whatever levels the meal may
    // bring: 3 items at 200 cost 600.
    const int64_t cost = eaten * pet->getLevelUpGold(pet->getLevel());
    if (exp)
        *exp = saturate(total);
    if (gold)
        *gold = saturate(cost);
    // Compares the full 64-bit cost, not the saturated value handed out.
    return cost > _gold ? 101 : 0;
}

// Evolving needs a pet of at most 4 stars standing exactly at its level limit, with enough genes
// and gold. Genes are tested before the out values are set and gold after, so a refusal for gold
// still reports both amounts.
int MyPlayer::checkEvolvePet(unsigned templateId, int* gold, int* genes)
{
    Pet* pet = getOwnPetWithID(templateId);
    if (!pet || !pet->getTemplate())
        return 2;
    if (pet->getStar() > 4)
        return 281;
    if (pet->getLevel() != pet->getLevelLimit())
        return 280;
    auto* row = EntityMgr::singleton()->getTemplate<PetStatTemplate>(
        PetStatTemplate::getIDWithStarLevel(pet->getStar(), pet->getLevel()));
    if (!row)
        return 6;
    const int needed = pet->getNextEvolveCount();
    if (pet->getGeneCount() < needed)
        return 282;
    if (gold)
        *gold = row->getNextGold();
    if (genes)
        *genes = needed;
    return row->getNextGold() > _gold ? 101 : 0;
}

// The price rises with each death: deaths + 1 stones if the bag has them all, otherwise diamonds.
// After 2 deaths that is 3 stones, or 600 * 2 + 600 = 1800 diamonds; the two are not mixed.
GameAsset MyPlayer::getResurgeCost() const
{
    const int deaths = _map_record->getDeadCount();
    if (findItemCountWithID(kRevivalStone) > deaths)
        return GameAsset(ASSET_ITEM, kRevivalStone, saturate(int64_t(deaths) + 1));
    return GameAsset(ASSET_DIAMOND, 0, getResurgeDiamond());
}

int MyPlayer::getResurgeDiamond() const
{
    return saturate(int64_t(kRevivalDiamonds) * _map_record->getDeadCount() + kRevivalDiamonds);
}

// Bottles

void MyPlayer::getBottleLimit(int limits[2])
{
    // A base of 20 of each colour plus the player's extra, added in 64 bits before saturating.
    limits[0] = saturate(20 + int64_t(getFinExtraRed()));
    limits[1] = saturate(20 + int64_t(getFinExtraBlue()));
}

// A negative n takes bottles away. The count is held between 0 and the limit: with a limit of 20,
// 18 plus 5 gives 20, and 3 minus 5 gives 0.
void MyPlayer::addBottle(BottleType kind, int n)
{
    int index = kind == BOTTLE_BLUE ? 1 : 0;
    int limits[2];
    getBottleLimit(limits);
    int64_t count = int64_t(_bottles[index]) + n;
    count = std::max<int64_t>(0, std::min<int64_t>(count, limits[index]));
    int bottles[2] = { _bottles[0], _bottles[1] };
    bottles[index] = int(count);
    setBottle(bottles);
}

int MyPlayer::checkObtainBottle(BottleType kind)
{
    int limits[2];
    getBottleLimit(limits);
    int index = kind == BOTTLE_BLUE ? 1 : 0;
    return _bottles[index] < limits[index] ? 0 : 208;
}

// Stores the counts as given, with no limit applied; addBottle clamps before calling it.
void MyPlayer::setBottle(const int bottles[2])
{
    _bottles[0] = bottles[0];
    _bottles[1] = bottles[1];
}

void MyPlayer::beginBottleCD(BottleType kind)
{
    _bottle_cd[kind == BOTTLE_BLUE ? 1 : 0] = PLAYER_BOTTLE_CD;
}

bool MyPlayer::isBottleCDing(BottleType kind) const
{
    return _bottle_cd[kind == BOTTLE_BLUE ? 1 : 0] > 0;
}

// Zero just after beginBottleCD, rising as the remaining time falls, up to half of
// PLAYER_BOTTLE_CD when none is left.
float MyPlayer::getBottleCDProgress(BottleType kind) const
{
    return (PLAYER_BOTTLE_CD - _bottle_cd[kind == BOTTLE_BLUE ? 1 : 0]) * 0.5f;
}
