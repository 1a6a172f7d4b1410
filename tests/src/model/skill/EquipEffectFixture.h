// A fixture for the equipment-effect tests: files rows of the properties table straight into the
// registry with the raw description a test needs, and drops them and the autoreleased effects when
// the test ends. It never reads the shipped data.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/ref.h"
#include "engine/value.h"
#include "src/model/world/Entity.h"
#include "src/model/skill/EquipEffect.h"

class EquipEffectFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        EntityMgr::singleton()->clearTemplatesWithType("EquipEffectTemplate");
        engine::AutoreleasePool::getInstance()->clear();
    }

    static void addRow(unsigned id, const std::string& rawDescription = std::string())
    {
        engine::Dictionary* row = engine::Dictionary::create();
        row->setString("ID", std::to_string(id));
        EquipEffectTemplate* temp = new EquipEffectTemplate();
        ASSERT_TRUE(temp->initWithDataLine(row));
        temp->setRawDescription(rawDescription);
        EntityMgr::singleton()->addTemplate("EquipEffectTemplate", temp);
        temp->release();
    }
};
