/*
 * Takes a sound's name, loop flag and pitch from layout properties and ranks the sound by the
 * parts of its name. The loader makes an empty node, the property handler fills it, and the
 * getters hand out the result.
 */
#include "mylib/component/SoundNode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/seams.h"
#include "mylib/common/stringutil.h"

namespace
{

// One bound of a pitch range: the whole (trimmed) text is one finite number.
bool readRateBound(const std::string& item, float* out)
{
    if (item.empty())
        return false;
    char* end = nullptr;
    const float number = std::strtof(item.c_str(), &end);
    // Trailing text as in "1.2x" fails, as do "inf", "nan" and overflow; *out then stays as it
    // was.
    if (end != item.c_str() + item.size() || !std::isfinite(number))
        return false;
    *out = number;
    return true;
}

} // namespace

SoundNode* SoundNode::create()
{
    return engine::createWithInit<SoundNode>();
}

SoundNode::~SoundNode() = default;

bool SoundNode::onAssignMember(engine::Ref*, const std::string&, engine::Node*)
{
    return false;
}

bool SoundNode::onAssignCustomProperty(engine::Ref*, const std::string& name, const engine::Value& value)
{
    if (name == "sound_name") {
        _sound_name = value.asString();
        return true;
    }
    if (name == "loop") {
        _loop = value.asBool();
        return true;
    }
    if (name == "rate") {
        // Text that is not exactly two numbers leaves the rate at 1, whereas a node without this
        // property starts at 0.
        _rate = 1;
        const std::string text = value.asString();
        const std::vector<std::string> parts = SplitString(text.c_str(), ';');
        float a = 0, b = 0;
        if (parts.size() == 2 && std::count(text.begin(), text.end(), ';') == 1 && readRateBound(parts[0], &a)
            && readRateBound(parts[1], &b)) {
            float low = std::min(a, b), high = std::max(a, b);
            // The draw has 100001 steps, so both ends can occur: "1.1;0.9" with a remainder of
            // 50000 gives 0.9 + 0.2 * 0.5 = 1.0.
            _rate = low + (high - low) * (float(engine::arc4random() % 100001) * 0.00001f);
        }
        return true;
    }
    return false;
}

int SoundNode::getSoundPriority() const
{
    static const struct {
        const char* part;
        int priority;
    } kinds[] = { { "Uia", 100 }, { "Story", 99 }, { "Showup", 90 }, { "Skilla", 80 }, { "Mapa", 70 }, { "Hero", 65 },
        { "Miniona", 48 }, { "Skillb", 42 }, { "Mapb", 38 }, { "Mapc", 35 }, { "Minionb", 30 } };
    // The table runs from high to low, so a name with several parts gets the highest weight:
    // "Story_Hero" gives 99, not 65. Case matters.
    for (const auto& kind : kinds)
        if (_sound_name.find(kind.part) != std::string::npos)
            return kind.priority;
    return 0;
}

SoundNodeLoader* SoundNodeLoader::create()
{
    auto* loader = new SoundNodeLoader();
    loader->autorelease();
    return loader;
}

engine::Node* SoundNodeLoader::createNode(engine::Node*, engine::LayoutReader*)
{
    return SoundNode::create();
}
