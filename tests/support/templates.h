// Templates that tests file by hand: a row made from the given cells (every other column empty),
// read by the template's own loader and added to the registry, which owns it. The template lives
// to the end of the frame unless the registry keeps it. Also items made from shipped templates.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>

#include "engine/value.h"
#include "src/model/player/Item.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapTemplate.h"

namespace testing_support
{

// The row read by T's loader and filed under each of the type names.
template <class T>
T* addTemplate(std::initializer_list<const char*> typeNames, const std::map<std::string, std::string>& cells)
{
    auto* data = engine::Dictionary::create();
    for (const auto& cell : cells)
        data->setString(cell.first, cell.second);
    auto* temp = new T();
    temp->autorelease();
    EXPECT_TRUE(temp->initWithDataLine(data));
    for (const char* name : typeNames)
        EntityMgr::singleton()->addTemplate(name, temp);
    return temp;
}

inline MapTemplate* addMapTemplate(const std::map<std::string, std::string>& cells)
{
    return addTemplate<MapTemplate>({ "MapTemplate" }, cells);
}

// A new, unregistered item of a shipped template at item level 1 (autoreleased); null when the
// template is unknown.
inline Item* makeTestItem(unsigned templateId, int count = 1)
{
    engine::Dictionary* data = engine::Dictionary::create();
    data->setString("id", std::to_string(templateId));
    data->setString("lv", "1");
    Item* item = Item::createWithIDAndData(templateId, data);
    if (item && count > 1)
        item->setCount(count);
    return item;
}

} // namespace testing_support
