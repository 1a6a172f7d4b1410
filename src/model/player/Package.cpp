/*
 * Keeps a list of counted entries and moves units in and out of it. Adding fills existing stacks
 * first and enters the item only with what is left over; taking by template works backwards from
 * the end. Adding and reading a record end in the same sort, which places a single new last entry
 * without a full sort when the rest is still in order. Lookups walk the list, so their cost grows
 * with its length.
 */
#include "src/model/player/Package.h"

#include <algorithm>

#include "mylib/common/numeric.h"
#include "mylib/common/output.h"
#include "src/model/player/Item.h"

Package::~Package() = default;

Item* Package::addItem(Item* item, bool sort, std::vector<Item*>* touched)
{
    if (!item)
        return nullptr;
    ItemTemplate* temp = item->getTemplate();
    // An item without a template counts as unstackable, so it takes the whole-entry path below.
    int stack = temp ? temp->getOverlap() : 1;
    int count = item->getCount();
    if (touched)
        touched->push_back(item);
    Item* result = item;
    bool entered = false;
    // Unstackable items never merge. One with a count below 1 is not entered, yet it is still the
    // object returned.
    if (stack < 2) {
        if (count >= 1) {
            _items.pushBack(item);
            entered = true;
        }
    } else {
        Item* lastTaker = nullptr;
        // With a stack size of 20, entries of 18 and 5 and 10 units to add, the first takes 2 and
        // the second 8. The item ends at 0 and stays outside the list, and the second entry is
        // returned.
        for (Item* entry : _items) {
            if (count < 1)
                break;
            // The item may already be in the list, so it must not pour units into itself. Endless
            // and ordinary units of one template stay in separate stacks.
            if (entry == item || entry->getTemplateID() != item->getTemplateID()
                || entry->getOnlyEndless() != item->getOnlyEndless() || entry->getCount() >= stack)
                continue;
            int taken = entry->addCount(count);
            if (touched)
                touched->push_back(entry);
            count -= taken;
            lastTaker = entry;
        }
        // The caller's item is changed even when it does not enter: its count drops to what the
        // stacks did not take, possibly 0.
        item->setCount(count);
        if (count >= 1) {
            _items.pushBack(item);
            entered = true;
        } else if (lastTaker)
            result = lastTaker;
    }
    // Only when the item was appended is the last entry a newcomer; if just stack counts changed,
    // the full sort runs.
    if (sort)
        sortEntries(entered);
    return result;
}

void Package::removeItemWithIK(unsigned ik, bool sort, Item** out)
{
    for (std::size_t i = 0; i < _items.size(); ++i) {
        Item* entry = _items.at(i);
        if (entry->getIndexKey() != ik)
            continue;
        if (out) {
            // Erasing drops the list's reference, so the entry is retained first and the caller
            // must release it. When no entry has the key, out is left unwritten.
            entry->retain();
            *out = entry;
        }
        _items.erase(i);
        break;
    }
    if (sort)
        sortItems();
}

// To take 7 from entries of 5 and 4, the last one (4) leaves whole and n becomes 3, then the first
// drops to 2. Only the key of the 4 is returned. If the package holds fewer than n, all of them go
// and the shortfall is not reported.
std::vector<unsigned> Package::removeItemWithIDAndNumber(unsigned templateId, int n)
{
    std::vector<unsigned> removed;
    if (templateId == 0)
        return removed;
    // Walking backwards keeps the indexes still to be visited valid after an erase.
    for (std::size_t i = _items.size(); i-- > 0 && n > 0;) {
        Item* entry = _items.at(i);
        if (entry->getTemplateID() != templateId)
            continue;
        int held = entry->getCount();
        // An entry holding exactly n falls through to the removal below, so no entry is left at 0
        // here.
        if (n < held) {
            entry->addCount(-n);
            break;
        }
        removed.push_back(entry->getIndexKey());
        n -= held;
        _items.erase(i);
    }
    return removed;
}

void Package::clearAllItems()
{
    _items.clear();
}

void Package::copyFromOther(Package* other)
{
    // The list is emptied before the other is read, so other must be a different package. A null
    // other just leaves this one empty.
    _items.clear();
    if (!other)
        return;
    for (Item* entry : other->_items)
        if (Item* copy = Item::createWithOther(entry))
            _items.pushBack(copy);
}

void Package::sortItems()
{
    sortEntries(false);
}

void Package::sortEntries(bool lastJoined)
{
    if (_items.size() < 2)
        return;
    // Each score is asked once: an equipment score is a script call, and a sort compares often.
    std::vector<std::pair<Item*, int>> order;
    order.reserve(_items.size());
    for (Item* entry : _items)
        order.emplace_back(entry, entry->getScore());
    auto before = [](const std::pair<Item*, int>& a, const std::pair<Item*, int>& b) {
        return ItemPackOrder(a.first, a.second, b.first, b.second);
    };
    // The usual add: the entries before the new last one are still in order, and a stable sort
    // would put it after every entry that does not come after it.
    if (lastJoined && std::is_sorted(order.begin(), order.end() - 1, before)) {
        // The upper bound puts the newcomer behind entries that compare equal to it, the same
        // place the stable sort would give it.
        const auto at = std::upper_bound(order.begin(), order.end() - 1, order.back(), before);
        const std::size_t index = std::size_t(at - order.begin());
        if (index + 1 < _items.size()) {
            Item* last = _items.back();
            // The extra reference keeps the entry alive between the erase and the insert.
            last->retain();
            _items.erase(_items.size() - 1);
            _items.insert(index, last);
            last->release();
        }
        return;
    }
    std::stable_sort(order.begin(), order.end(), before);
    // The sorted list takes its own references before the swap, so no entry is freed while the old
    // list goes away.
    engine::RefVector<Item> sorted;
    for (const auto& entry : order)
        sorted.pushBack(entry.first);
    _items.swap(sorted);
}

void Package::forEachItem(const std::function<bool(Item*)>& fn) const
{
    if (!fn)
        return;
    // The callback may add or remove entries: the loop runs over a copy that holds its own
    // references. An entry removed meanwhile is still visited.
    engine::RefVector<Item> snapshot = _items;
    for (Item* entry : snapshot)
        if (!fn(entry))
            return;
}

Item* Package::getItemWithIndex(int index) const
{
    return index >= 0 ? _items.at(std::size_t(index)) : nullptr;
}

Item* Package::findItemWithIK(unsigned ik, int* position) const
{
    for (std::size_t i = 0; i < _items.size(); ++i) {
        if (_items.at(i)->getIndexKey() == ik) {
            // position is written only on a match, so the caller cannot read it after a null
            // answer.
            if (position)
                *position = int(i);
            return _items.at(i);
        }
    }
    return nullptr;
}

Item* Package::findItemWithID(unsigned templateId) const
{
    // The search runs from the end, the same side from which removeItemWithIDAndNumber takes
    // units.
    for (std::size_t i = _items.size(); i-- > 0;)
        if (_items.at(i)->getTemplateID() == templateId)
            return _items.at(i);
    return nullptr;
}

int Package::findItemNumberWithID(unsigned templateId) const
{
    if (templateId == 0)
        return 0;
    int sum = 0;
    // The sum stops at the int limit instead of wrapping to a negative number.
    for (Item* entry : _items)
        if (entry->getTemplateID() == templateId)
            sum = SaturatingAdd<int>(sum, entry->getCount());
    return sum;
}

JsonObject* Package::pack() const
{
    auto* records = new JsonObject();
    records->autorelease();
    for (Item* entry : _items)
        records->addArrayObject(entry->pack());
    return records;
}

bool Package::unpack(engine::Array* records, std::size_t mostEntries)
{
    if (records && records->count() > mostEntries) {
        OutputString(OUTPUT_ERROR, 10, "package record: %zu entries, more than %zu; the record is refused",
            records->count(), mostEntries);
        return false;
    }
    // The new list is built aside and assigned at the end. Records from which no item can be made
    // are skipped.
    engine::RefVector<Item> items;
    for (std::size_t i = 0; records && i < records->count(); ++i) {
        Item* item = Item::createWithSaveData(records->dictAtIndex(i));
        if (!item)
            continue;
        // Equipment is kept whatever its count; other items need at least one unit.
        if (item->getTemplate()->isEquipment() || item->getCount() > 0)
            items.pushBack(item);
    }
    _items = items;
    sortItems();
    return true;
}
