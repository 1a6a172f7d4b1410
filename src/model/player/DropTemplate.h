// A drop group: one row of "data/drop.csv", a list of item ids each repeated by its weight, from
// which one id is drawn uniformly. Immutable once read; owned by the registry.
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

    int getItemCount() const { return int(_items.size()); }
    // 0 outside the list.
    unsigned getItemIDWithIndex(int index) const;
    ItemTemplate* getItemTemplateWithIndex(int index) const;
    // 0 for an empty group.
    unsigned getRandomItemID() const;

private:
    std::vector<unsigned> _items;
};
