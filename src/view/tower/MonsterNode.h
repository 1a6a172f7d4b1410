// The models of the other units of the floor. A monster shows one or more skeletons named by model
// numbers ("avatar/npc/%03u", the first in front), keeps its level, rank and attack range for the
// enemy panel, places its words where its template says and plays a death sound. A boss has five
// attacks, a death that leaves it lying in a death loop and a frame layout (its super node) that
// plays with it. The boss holds its frame by a reference until it stands inside it; from then on the
// frame's own tree keeps it, and the boss plays it only while it is still among its parents, so a
// frame that goes first leaves no pointer behind. A pet's skeletons and atlases are chosen by its star. Every such
// skeleton wears its skin "1".
#pragma once

#include <string>
#include <vector>

#include "mylib/component/ShowNode.h"
#include "src/view/tower/UnitNode.h"

class Monster;
class Pet;

class MonsterNode : public UnitNode
{
public:
    static MonsterNode* createWithMonster(Monster* monster, float scale);
    static MonsterNode* createWithModelIDs(const std::vector<int>& ids, float scale);

    void relaxAnimate() override;
    void dieAnimate() override;
    void updateWithUnit(Unit* unit) override;
    void showPopupDialog(const std::string& text, float seconds) override;

    virtual bool initWithModelIDs(const std::vector<int>& ids, float scale);
    virtual bool initWithMonster(Monster* monster, float scale);
    virtual unsigned getTemplateID() const { return _template_id; }
    virtual void setTemplateID(unsigned value) { _template_id = value; }
    virtual int getLevel() const { return _level; }
    virtual void setLevel(int value) { _level = value; }
    virtual int getRank() const { return _rank; }
    virtual void setRank(int value) { _rank = value; }
    virtual int getMinAttack() const { return _min_attack; }
    virtual void setMinAttack(int value) { _min_attack = value; }
    virtual int getMaxAttack() const { return _max_attack; }
    virtual void setMaxAttack(int value) { _max_attack = value; }

    // The skeleton file (without extension) of a monster or pet model number.
    static std::string modelFile(int id);

protected:
    unsigned _template_id = 0;
    int _level = 0;
    int _rank = 0;
    int _min_attack = 0;
    int _max_attack = 0;
};

class BossNode : public MonsterNode
{
public:
    static BossNode* createWithMonster(Monster* monster, float scale);
    static BossNode* createWithModelIDs(const std::vector<int>& ids, float scale);
    ~BossNode() override;

    UnitAnimate getAnimateWithState() override;
    void setParent(engine::Node* parent) override;
    void dieAnimate() override;

    // Shows a boss that is already dead, lying in its death loop.
    virtual void deadAnimate();
    // Null once the boss has left the frame it stood in (or the frame is gone).
    virtual ShowNode* getSuperNode() const;
    virtual void setSuperNode(ShowNode* node);

protected:
    bool standsInSuperNode() const;

    ShowNode* _super_node = nullptr;
    bool _super_node_held = false; // retained while the boss does not stand inside it
};

class PetNode : public UnitNode
{
public:
    static PetNode* createWithModelIDs(const std::vector<int>& models, const std::vector<int>& atlases, float scale);
    static PetNode* createWithPet(Pet* pet, float scale);

    void relaxAnimate() override;
    void showPopupDialog(const std::string& text, float seconds) override;

    virtual bool initWithModelIDs(const std::vector<int>& models, const std::vector<int>& atlases, float scale);
    virtual bool initWithPet(Pet* pet, float scale);
};
