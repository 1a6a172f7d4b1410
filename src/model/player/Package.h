// An ordered list of items with stacking: the player's bag and warehouse, and the scratch copies
// that checks try operations on. The package retains every entry and releases it when it leaves;
// it has no capacity of its own (the player's rules decide what may enter) and never registers
// or unregisters items.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/containers.h"
#include "engine/ref.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"

class Item;

class Package : public engine::Ref
{
public:
    Package() = default;
    ~Package() override;

    // Pours the item's units into stacks of the same template and endless flag, then keeps what is
    // left as one entry. Answers the object holding the last units placed; null for a null item.
    // touched (may be null) receives the item, then every stack that took units.
    Item* addItem(Item* item, bool sort, std::vector<Item*>* touched);
    // The removed entry is handed to out with a reference when out is given.
    void removeItemWithIK(unsigned ik, bool sort, Item** out);
    // Takes n units from the last entries of that template backwards; answers the index keys of the
    // entries that left whole.
    std::vector<unsigned> removeItemWithIDAndNumber(unsigned templateId, int n);
    void clearAllItems();
    // Copies of the other's entries, not registered.
    void copyFromOther(Package* other);
    void sortItems();
    void forEachItem(const std::function<bool(Item*)>& fn) const;

    int getItemCount() const { return int(_items.size()); }
    Item* getItemWithIndex(int index) const;
    Item* findItemWithIK(unsigned ik, int* position = nullptr) const;
    // The last entry of that template.
    Item* findItemWithID(unsigned templateId) const;
    int findItemNumberWithID(unsigned templateId) const;

    // An array of the entries' records.
    JsonObject* pack() const;
    // The most entries a record holds: the bag's 20 pages of 20 entries (more than the warehouse's
    // 9 pages of 12), with room for what a full bag is still given, such as a task's reward.
    static constexpr std::size_t kMostRecordEntries = 1000;
    // Replaces the entries by the items of the records that read (none without records). A list
    // longer than mostEntries is refused (logged) and changes nothing.
    bool unpack(engine::Array* records, std::size_t mostEntries = kMostRecordEntries);

private:
    // Orders the entries; lastJoined when the last one has just entered behind entries in order.
    void sortEntries(bool lastJoined);

    engine::RefVector<Item> _items;
};
