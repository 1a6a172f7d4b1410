#include "src/model/player/DropTemplate.h"

#include <cstdio>

#include "engine/seams.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "src/model/world/Entity.h"
#include "src/model/player/Item.h"

namespace
{

// Weights beyond this are data errors; the group would otherwise grow without bound.
constexpr int kMaxWeight = 100000;

} // namespace

std::string DropTemplate::realType() const
{
    return "DropTemplate";
}

bool DropTemplate::isTypeOf(const std::string& name) const
{
    return name == "DropTemplate" || Template::isTypeOf(name);
}

bool DropTemplate::initWithDataLine(engine::Dictionary* data)
{
    using Super = Template;
    MYLIB_CHECK_RETURN(Super::initWithDataLine(data), false);
    _items.clear();
    _items.reserve(100);
    for (const std::string& entry : SplitString(data->valueForKey("DropGroup").c_str(), ';')) {
        unsigned id = 0;
        int weight = 1;
        // An item without a readable id adds nothing.
        if (std::sscanf(entry.c_str(), "%u,%d", &id, &weight) < 1)
            continue;
        if (weight > kMaxWeight) {
            OutputString(OUTPUT_ERROR, 15, "drop[%u]: weight %d of item %u is too large", _id, weight, id);
            weight = kMaxWeight;
        }
        for (int i = 0; i < weight; ++i)
            _items.push_back(id);
    }
    return true;
}

unsigned DropTemplate::getItemIDWithIndex(int index) const
{
    return index >= 0 && index < int(_items.size()) ? _items[std::size_t(index)] : 0;
}

ItemTemplate* DropTemplate::getItemTemplateWithIndex(int index) const
{
    unsigned id = getItemIDWithIndex(index);
    return id ? EntityMgr::singleton()->getTemplate<ItemTemplate>(id) : nullptr;
}

unsigned DropTemplate::getRandomItemID() const
{
    if (_items.empty())
        return 0;
    return _items[engine::arc4random() % _items.size()];
}
