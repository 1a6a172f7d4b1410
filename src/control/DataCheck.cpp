/*
 * Names the groups of shipped files and tells whether a group still matches its code file.
 * shippedDataGroups gives the lists, and dataFilesMatchCode reads the code file, joins the group
 * through joinDataFiles and compares the two with Encode::checkDataCode. A change to a list or its
 * order changes the joined bytes, so the code file has to be written anew with it.
 */
#include "src/control/DataCheck.h"

#include <limits>

#include "engine/fileutils.h"
#include "mylib/common/encode.h"
#include "mylib/common/tools.h"

namespace
{

// The fixed floors "data/m-%u.json" in joining order.
const unsigned kFixedFloors[] = { 1, 2, 11, 12, 21, 22, 31, 32, 41, 42, 51, 52, 61, 62, 71, 72, 73, 81, 82, 91, 92, 101,
    102, 111, 121, 131, 141, 501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 1001, 1002, 1003, 1004, 1005, 1006, 1007,
    1008, 1009, 1010, 1011, 1013, 1015, 1019, 1020, 1021, 1102, 2001, 2002, 5001, 6001, 6002 };

// Turns each id into a file name in table order, so 11 becomes "data/m-11.json".
std::vector<std::string> fixedFloorFiles()
{
    std::vector<std::string> files;
    for (unsigned id : kFixedFloors)
        files.push_back(StringWithFormat("data/m-%u.json", id));
    return files;
}

} // namespace

const std::vector<DataFileGroup>& shippedDataGroups()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<DataFileGroup> groups = {
        { "data/code",
            { "data/bptask.csv", "data/exp.csv", "data/monster.csv", "data/monsterstats.csv", "data/properties.csv",
                "data/equip.csv", "data/map.csv", "data/drop.csv", "data/item.csv", "data/trap.csv", "data/shop.csv",
                "data/skill.csv", "data/recipe.csv", "data/diary.csv", "data/henchman.csv",
                "data/henchmanstats.csv" } },
        { "script/code",
            { "script/uni/colletion.lua", "script/uni/msgnumber.lua", "script/uni/utils.lua", "script/common.lua",
                "script/define.lua", "script/formular.lua", "script/main.lua", "script/story.lua", "script/skill.lua",
                "script/monsterai.lua", "script/encounter.lua" } },
        { "data/mapcode", fixedFloorFiles() },
        { "avatar/npc/code",
            { "avatar/npc/501000.json", "avatar/npc/501001.json", "avatar/npc/502000.json", "avatar/npc/502001.json",
                "avatar/npc/503000.json", "avatar/npc/503001.json", "avatar/npc/504000.json", "avatar/npc/504001.json",
                "avatar/npc/505000.json", "avatar/npc/505001.json", "avatar/npc/120011.json" } },
    };
    return groups;
}

std::string joinDataFiles(const std::vector<std::string>& files)
{
    engine::FileUtils* utils = engine::FileUtils::getInstance();
    std::string joined;
    for (const std::string& file : files)
        joined += utils->getStringFromFile(file);
    return joined;
}

bool dataFilesMatchCode(const std::vector<std::string>& files, const std::string& codeFile)
{
    const std::string code = engine::FileUtils::getInstance()->getStringFromFile(codeFile);
    const std::string data = joinDataFiles(files);
    // The length goes to checkDataCode as an int, so a block above that type's maximum counts as a
    // mismatch and is not passed on.
    return data.size() <= std::size_t(std::numeric_limits<int>::max())
        && Encode::checkDataCode(data.data(), int(data.size()), code);
}
