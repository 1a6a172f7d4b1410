// What the equipment-effect tests read back: the notices an effect sends (body and scene visuals,
// flights, damage, recovery, actions and trigger keys), each as one short line naming the two units of the
// test by role, and the skill effects an effect attaches, each as one line of kind and numbers.
// The log only writes lines; the test registers it once the message table is loaded.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "src/model/skill/SkillEffect.h"
#include "src/model/skill/SkillEffectSub.h"
#include "src/model/world/Unit.h"

namespace equip_effect_test
{

using Lines = std::vector<std::string>;

class NoticeLog : public engine::Ref
{
public:
    // Registers for every notice it writes, by the numbers the message table gives their names.
    void listen()
    {
        const std::pair<const char*, Kind> names[] = { { "C_SKILL_BODY_EFFECT", BODY },
            { "C_SKILL_SCENE_EFFECT", SCENE }, { "C_SKILL_FLY_EFFECT", FLY }, { "C_UNIT_DAMAGE", DAMAGE },
            { "C_UNIT_RECOVER", RECOVER }, { "C_UNIT_TRIGGER", TRIGGER }, { "C_SKILL_ACTION", ACTION } };
        for (const auto& name : names) {
            const unsigned msg = MsgMap::singleton()->getMsgNumber(name.first);
            if (msg == 0)
                continue;
            _kinds[msg] = name.second;
            MsgCenter::singleton()->addReceiver(msg, this, msg_selector(NoticeLog::receive));
        }
    }

    void receive(unsigned msg, engine::Ref* payload)
    {
        auto* d = dynamic_cast<engine::Dictionary*>(payload);
        auto kind = _kinds.find(msg);
        if (!d || kind == _kinds.end())
            return;
        auto v = [d](const char* key) { return d->valueForKey(key); };
        auto opt = [d](const char* key) {
            const std::string& text = d->valueForKey(key);
            return text.empty() ? text : " " + text;
        };
        switch (kind->second) {
        case BODY:
            lines.push_back("body " + v("eff") + " " + who(v("ik")) + opt("slot") + opt("key"));
            break;
        case SCENE:
            lines.push_back("scene " + v("eff") + " " + v("root") + " " + who(v("pos_ik")) + opt("pos_slot"));
            break;
        case FLY:
            lines.push_back("fly " + v("eff") + " " + who(v("src_ik")) + " " + v("src_slot") + " -> " + who(v("tgt_ik"))
                + " " + v("tgt_slot"));
            break;
        case DAMAGE:
            lines.push_back("damage " + who(v("ik")) + " " + v("type") + " " + v("d"));
            break;
        case RECOVER:
            lines.push_back("recover " + who(v("ik")) + " hp+" + v("rhp") + " mp+" + v("rmp"));
            break;
        case TRIGGER:
            lines.push_back("trigger " + v("ek"));
            break;
        case ACTION:
            lines.push_back("action " + who(v("ik")) + " " + v("act"));
            break;
        }
    }

    std::string who(const std::string& ik) const
    {
        if (ik == std::to_string(holderIK))
            return "holder";
        if (ik == std::to_string(otherIK))
            return "other";
        return "ik" + ik;
    }

    unsigned holderIK = 0;
    unsigned otherIK = 0;
    Lines lines;

private:
    enum Kind { BODY, SCENE, FLY, DAMAGE, RECOVER, TRIGGER, ACTION };
    std::map<unsigned, Kind> _kinds;
};

inline std::string number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

// What an attached effect is, in a line: kind and the numbers it shows.
inline std::string describe(SkillEffect* effect)
{
    std::string text;
    if (auto* e = dynamic_cast<SkillShortEffect*>(effect))
        text = "timed " + number(e->getDuration());
    else if (auto* e = dynamic_cast<SkillPeriodEffect*>(effect))
        text = "every " + number(e->getPeriod()) + " x" + std::to_string(e->getCount())
            + (e->getImmediately() ? " now" : "") + ": " + describe(e->getSubEffect());
    else if (auto* e = dynamic_cast<SkillAttribGain*>(effect))
        text = "gain " + std::to_string(int(e->getAttribType())) + " " + number(e->getGain());
    else if (auto* e = dynamic_cast<SkillAttribBenefit*>(effect))
        text = "benefit " + std::to_string(int(e->getAttribType())) + " " + std::to_string(e->getBenefit());
    else if (dynamic_cast<SkillProtect*>(effect))
        text = "protect";
    else if (dynamic_cast<SkillShield*>(effect))
        text = "shield";
    else if (dynamic_cast<SkillFaint*>(effect))
        text = "faint";
    else if (dynamic_cast<SkillFroze*>(effect))
        text = "froze";
    else if (dynamic_cast<SkillDamage*>(effect))
        text = "damage";
    else if (dynamic_cast<SkillRecover*>(effect))
        text = "recover";
    else if (dynamic_cast<SkillFlyEffect*>(effect))
        text = "fly";
    else if (dynamic_cast<SkillSceneEffect*>(effect))
        text = "scene";
    else if (dynamic_cast<SkillDamageChange*>(effect))
        text = "change";
    else if (dynamic_cast<SkillBeDamageChange*>(effect))
        text = "taken change";
    else if (dynamic_cast<SkillRecoverChange*>(effect))
        text = "recover change";
    else if (dynamic_cast<SkillFreeEffect*>(effect))
        text = "free";
    else
        text = "?";
    if (effect && effect->getBuffID() != 0)
        text += " #" + std::to_string(effect->getBuffID());
    return text;
}

// The unit's timed list, one line per effect.
inline Lines attached(Unit* unit)
{
    Lines out;
    for (SkillEffect* effect : unit->getSkillEffects())
        out.push_back(describe(effect));
    return out;
}

} // namespace equip_effect_test
