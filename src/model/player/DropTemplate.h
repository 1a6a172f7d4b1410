// A drop group: one row of "data/drop.csv", a list of item ids with their weights, from which one
// id is drawn with the chance weight / total. The group reads as the list of its ids each repeated
// by its weight; it keeps the running sums instead, so that a large weight costs no memory.
// Immutable once read; owned by the registry.
#pragma once

#include <vector>

#include "src/model/world/Template.h"

class ItemTemplate;

class DropTemplate : public Template
{
public:
    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    // "DropGroup": "id,weight" items separated by ";"; the weight defaults to 1, and an item of
    // weight 0 or less adds nothing.
    bool initWithDataLine(engine::Dictionary* data) override;

    // The sum of the weights: the length of the list of repeated ids.
    int getItemCount() const { return _sums.empty() ? 0 : _sums.back(); }
    // The id at that place of the list of repeated ids; 0 outside it.
    unsigned getItemIDWithIndex(int index) const;
    ItemTemplate* getItemTemplateWithIndex(int index) const;
    // 0 for an empty group.
    unsigned getRandomItemID() const;

private:
    // The place in the list of repeated ids of the entry that holds it; -1 outside the list.
    int entryAt(int index) const;

    std::vector<unsigned> _ids;
    // _sums[i]: the weights of entries 0 to i added up.
    std::vector<int> _sums;
};
