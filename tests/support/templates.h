// Templates that tests file by hand: a row made from the given cells (every other column empty),
// read by the template's own loader and added to the registry, which owns it. The template lives
// to the end of the frame unless the registry keeps it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/value.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapTemplate.h"

namespace testing_support
{

inline MapTemplate* addMapTemplate(const std::map<std::string, std::string>& cells)
{
    auto* data = engine::Dictionary::create();
    for (const auto& cell : cells)
        data->setString(cell.first, cell.second);
    auto* temp = new MapTemplate();
    temp->autorelease();
    EXPECT_TRUE(temp->initWithDataLine(data));
    EntityMgr::singleton()->addTemplate("MapTemplate", temp);
    return temp;
}

} // namespace testing_support
