// Pets: the kind (PetTemplate, a row of "data/henchman.csv") with its name, pictures, story, five skill slots, models
// and atlases per star and one multiplier per attribute; the growth row (PetStatTemplate, "data/henchmanstats.csv") for
// one star and level; and the live Pet, a unit the player owns. A pet's attributes are the row's values times the
// kind's multipliers, never buffed. The pet refers to its kind without holding it; the player's record owns its pets.
#pragma once

#include <string>
#include <vector>

#include "src/model/world/Template.h"
#include "src/model/world/Unit.h"

// A pet's star lies within 1 to PET_MAX_STAR and its level within 1 to star x 10; a record's values
// outside these ranges are clamped and logged.
constexpr int PET_MAX_STAR = 5;
constexpr int PET_SKILL_SLOTS = 5;

// Its id, from "ID", is star x 1000 + level.
class PetStatTemplate : public Template
{
public:
    using Super = Template;

    // 0 (no row) for a star outside 1 to PET_MAX_STAR or a level outside 1 to 999.
    static unsigned getIDWithStarLevel(int star, int level);

    // The values of the last row (star 5, level 50), 0 when it is missing; the pet screens scale their bars by them.
    static int getHPLimit();
    static int getMPLimit();
    static int getDefenseLimit();
    static int getMinAttackLimit();
    static int getMaxAttackLimit();
    static int getFireAttackLimit();
    static int getColdAttackLimit();
    static int getLightAttackLimit();
    static int getPoisonAttackLimit();

    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    bool initWithDataLine(engine::Dictionary* data) override;

    int getLife() const { return _life; }
    int getMana() const { return _mana; }
    int getMinDam() const { return _min_dam; }
    int getMaxDam() const { return _max_dam; }
    int getFireDam() const { return _fire_dam; }
    int getColdDam() const { return _cold_dam; }
    int getLightDam() const { return _light_dam; }
    int getPoisonDam() const { return _poison_dam; }
    int getDefense() const { return _defense; }
    // 0: no further level.
    int getNextExp() const { return _next_exp; }
    int getNextGold() const { return _next_gold; }

private:
    int _life = 0;
    int _mana = 0;
    int _min_dam = 0;
    int _max_dam = 0;
    int _fire_dam = 0;
    int _cold_dam = 0;
    int _light_dam = 0;
    int _poison_dam = 0;
    int _defense = 0;
    int _next_exp = 0;
    int _next_gold = 0;
};

struct PetMultipliers {
    float life = 0.0f;
    float mana = 0.0f;
    float minDam = 0.0f;
    float maxDam = 0.0f;
    float fireDam = 0.0f;
    float coldDam = 0.0f;
    float lightDam = 0.0f;
    float poisonDam = 0.0f;
    float defense = 0.0f;
};

class PetTemplate : public Template
{
public:
    using Super = Template;

    static int getLevelLimitWithStar(int star);

    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    bool initWithDataLine(engine::Dictionary* data) override;

    virtual const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name) { _name = name; }
    virtual const std::string& getHead() const { return _head; }
    virtual void setHead(const std::string& head) { _head = head; }
    virtual const std::string& getBigHead() const { return _big_head; }
    virtual void setBigHead(const std::string& head) { _big_head = head; }
    virtual const std::string& getStory() const { return _story; }
    virtual void setStory(const std::string& story) { _story = story; }

    // The star is limited to 1 to 5; stars 1 and 2 share a list, and so do 3 and 4.
    std::vector<int> getModelIDs(int star) const;
    std::vector<int> getAtlasIDs(int star) const;
    // The skill of a slot 0 to 4; 0 for an empty slot or a slot outside the range.
    unsigned getSkillID(int slot) const;
    const PetMultipliers& getMultipliers() const { return _multipliers; }

    // This kind's multiplier times the global limit of PetStatTemplate.
    int getHPLimit() const;
    int getMPLimit() const;
    int getDefenseLimit() const;
    int getMinAttackLimit() const;
    int getMaxAttackLimit() const;
    int getFireAttackLimit() const;
    int getColdAttackLimit() const;
    int getLightAttackLimit() const;
    int getPoisonAttackLimit() const;

private:
    std::string _name;
    std::string _head;
    std::string _big_head;
    std::string _story;
    PetMultipliers _multipliers;
    unsigned _skill_ids[PET_SKILL_SLOTS] = { 0, 0, 0, 0, 0 };
    std::vector<int> _models[3]; // stars 1-2, 3-4, 5
    std::vector<int> _atlases[3];
};

class Pet : public Unit
{
public:
    Pet();
    ~Pet() override;

    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    // A new pet of the kind: star 1, level 1, new, no genes, facing +x.
    bool initWithID(unsigned templateId) override;
    // The unit record with the kind, the new mark, star, experience, level, genes and attack.
    JsonObject* pack() override;
    // The attributes come back as saved; the tables are not asked again. The star and the level are
    // kept within their ranges. A record of no known kind is refused and changes nothing.
    bool unpack(engine::Dictionary* record) override;

    // The stored values, without buffs.
    int getFinLevel() override;
    int getFinMaxHP() override;
    int getFinMaxMP() override;
    int getFinMinAttack() override;
    int getFinMaxAttack() override;
    int getFinFireAttack() override;
    int getFinColdAttack() override;
    int getFinLightAttack() override;
    int getFinPoisonAttack() override;
    int getFinDefense() override;
    // A pet may always move.
    int checkMove() override;

    virtual PetTemplate* getTemplate() const { return _temp; }
    virtual void setTemplate(PetTemplate* temp) { engine::assignRef(_temp, temp); }

    // Sets the attributes from the row of (star, level) times the kind's multipliers; the star and the level themselves
    // are left to the caller. Nothing changes without the row or kind.
    void copyTemplateData(int star, int level);

    // star x 10; 0 without a kind.
    int getLevelLimit() const;
    // NextExp and NextGold of the row of the pet's star and that level; 0 without the row.
    int getLevelUpExp(int level) const;
    int getNextLevelExp() const { return getLevelUpExp(_level); }
    int getLevelUpGold(int level) const;
    // Raises the level while the experience covers the need of the next one; the attributes are recomputed once when
    // the level changed. The outputs (when given) get the old and new level.
    void addExp(int amount, int* oldLevel = nullptr, int* newLevel = nullptr);
    // The level addExp(amount) would reach; changes nothing.
    int calFinLevelWithUpExp(int amount) const;
    // Genes for the next star: 2, 4, 8, 16 from stars 1 to 4, else 0.
    int getNextEvolveCount() const;
    // The new count; the amount may be negative.
    int addGeneCount(int amount);
    // 2 slot outside 0 to 4, 1 no kind, 246 empty slot, 0 usable (the id goes to skillID), 274 not yet open (message,
    // when given, tells the star at which it opens).
    int checkSkillAvailability(int slot, unsigned* skillID = nullptr, std::string* message = nullptr) const;

    bool isNew() const { return _is_new; }
    void setNew(bool value) { _is_new = value; }
    int getMinAttack() const { return _min_attack; }
    void setMinAttack(int value) { _min_attack = value; }
    int getMaxAttack() const { return _max_attack; }
    void setMaxAttack(int value) { _max_attack = value; }
    int getGeneCount() const { return _gene_count; }
    void setGeneCount(int value) { _gene_count = value; }
    int getExp() const { return _exp; }
    void setExp(int value) { _exp = value; }
    int getLevel() const { return _level; }
    void setLevel(int value) { _level = value; }
    int getStar() const { return _star; }
    void setStar(int value) { _star = value; }

private:
    PetStatTemplate* getStatTemplate(int star, int level) const;

    PetTemplate* _temp = nullptr;
    bool _is_new = true;
    int _min_attack = 0;
    int _max_attack = 0;
    int _gene_count = 0;
    int _exp = 0;
    int _level = 1;
    int _star = 1;
};
