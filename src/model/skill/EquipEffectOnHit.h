// The combat affixes of ids 300 to 376: effects that act when their bearer hits.
// One class per id, each derived from EquipEffect and made by EquipEffect::create; the list below
// names every id of this family that the factory knows. They answer plain attacks only, so the
// damage they cause never sets another one off; what they attach belongs to the unit it goes on.
#pragma once

#include "src/model/skill/EquipEffect.h"

// clang-format off
#define EQUIP_EFFECT_ONHIT_IDS(X) \
    X(300) X(301) X(302) X(303) X(304) X(305) X(306) X(307) X(308) X(309) X(310) X(311) X(312) \
    X(313) X(314) X(315) X(320) X(321) X(323) X(324) X(325) X(326) X(330) X(331) X(332) X(333) \
    X(334) X(335) X(336) X(337) X(338) X(339) X(340) X(341) X(360) X(361) X(370) X(371) X(372) \
    X(373) X(374) X(375) X(376)

// Every id but 313, which keeps state of its own.
#define EQUIP_EFFECT_ONHIT_PLAIN_IDS(X) \
    X(300) X(301) X(302) X(303) X(304) X(305) X(306) X(307) X(308) X(309) X(310) X(311) X(312) \
    X(314) X(315) X(320) X(321) X(323) X(324) X(325) X(326) X(330) X(331) X(332) X(333) \
    X(334) X(335) X(336) X(337) X(338) X(339) X(340) X(341) X(360) X(361) X(370) X(371) X(372) \
    X(373) X(374) X(375) X(376)

// Not final: some ids from 9000 up act as one of these does and take its code.
#define EQUIP_EFFECT_ONHIT_DECLARE(n) \
    class EquipEffect_##n : public EquipEffect \
    { \
    public: \
        void onHitEnemy(Unit* unit, Unit* target, int damage, const DamageInfo& hit) override; \
    };
EQUIP_EFFECT_ONHIT_PLAIN_IDS(EQUIP_EFFECT_ONHIT_DECLARE)
#undef EQUIP_EFFECT_ONHIT_DECLARE
// clang-format on

// Steals a share of a monster's gold on the player's hits and pays what it gathered when the
// battle is won; a battle with any other ending pays nothing.
class EquipEffect_313 final : public EquipEffect
{
public:
    void onHitEnemy(Unit* unit, Unit* target, int damage, const DamageInfo& hit) override;
    void onEnterBattle(Unit* unit, Unit* enemy) override;
    void onLeaveBattle(Unit* unit, Unit* enemy, BattleResult result) override;

    int getTotalGold() const { return _total_gold; }
    void setTotalGold(int gold) { _total_gold = gold; }

private:
    int _total_gold = 0;
};
