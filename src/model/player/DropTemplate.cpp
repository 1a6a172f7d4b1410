#include "src/model/player/DropTemplate.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/seams.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "src/model/player/Item.h"
#include "src/model/world/Entity.h"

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
    _ids.clear();
    _sums.clear();
    int total = 0;
    for (const std::string& entry : SplitString(data->valueForKey("DropGroup").c_str(), ';')) {
        unsigned id = 0;
        int weight = 1;
        // An item without a readable id adds nothing.
        if (std::sscanf(entry.c_str(), "%u,%d", &id, &weight) < 1 || weight < 1)
            continue;
        if (weight > std::numeric_limits<int>::max() - total) {
            OutputString(OUTPUT_ERROR, 15, "drop[%u]: weight %d of item %u passes the total the group can hold", _id,
                weight, id);
            continue;
        }
        total += weight;
        _ids.push_back(id);
        _sums.push_back(total);
    }
    return true;
}

int DropTemplate::entryAt(int index) const
{
    if (index < 0 || index >= getItemCount())
        return -1;
    return int(std::upper_bound(_sums.begin(), _sums.end(), index) - _sums.begin());
}

unsigned DropTemplate::getItemIDWithIndex(int index) const
{
    int entry = entryAt(index);
    return entry < 0 ? 0 : _ids[std::size_t(entry)];
}

ItemTemplate* DropTemplate::getItemTemplateWithIndex(int index) const
{
    unsigned id = getItemIDWithIndex(index);
    return id ? EntityMgr::singleton()->getTemplate<ItemTemplate>(id) : nullptr;
}

unsigned DropTemplate::getRandomItemID() const
{
    const int count = getItemCount();
    if (count < 1)
        return 0;
    return getItemIDWithIndex(int(engine::arc4random() % uint32_t(count)));
}
