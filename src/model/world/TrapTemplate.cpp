/*
 * Turns one trap row into placement, timing and layout data and walks the two lists built from it.
 * The base reads the id first, then the layer name decides whether the row is accepted, and only
 * after that are the numbers and lists filled. Reading another row replaces both lists.
 */
#include "src/model/world/TrapTemplate.h"

#include <cstdio>

#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"

std::string TrapTemplate::realType() const
{
    return "TrapTemplate";
}

bool TrapTemplate::isTypeOf(const std::string& name) const
{
    return name == "TrapTemplate" || Template::isTypeOf(name);
}

bool TrapTemplate::initWithDataLine(engine::Dictionary* data)
{
    typedef Template Super;
    // Runs first because the warning below names the row by _id.
    MYLIB_CHECK_RETURN(Super::initWithDataLine(data), false);

    const std::string& layer = data->valueForKey("Layer");
    std::vector<std::string> positions = SplitString(data->valueForKey("Position").c_str(), ';');
    std::vector<std::string> appears = SplitString(data->valueForKey("Appear").c_str(), ';');

    if (layer == "unit") {
        _layer = TOWER_LAYER_UNIT;
    } else if (layer == "tile") {
        _layer = TOWER_LAYER_TILE;
    } else if (layer == "orna") {
        _layer = TOWER_LAYER_ORNA;
    } else {
        OutputString(OUTPUT_WARNING, 8, "init trap '%u': unknown layer '%s'.", _id, layer.c_str());
        return false;
    }

    // The column holds a percentage: 25 becomes a rate of 0.25.
    _rate = data->floatForKey("Percent") / 100.0f;
    _period = data->floatForKey("Period");
    _file_name = "ccb/tower/" + data->valueForKey("Name");

    _cells.clear();
    for (const std::string& item : positions) {
        TrapCell cell;
        // Fields that do not parse keep the struct's defaults: "2,-1" gives col 2, row -1 and mark
        // 0.
        std::sscanf(item.c_str(), "%d,%d,%d", &cell.col, &cell.row, &cell.mark);
        _cells.push_back(cell);
    }
    _appear.clear();
    for (const std::string& item : appears) {
        TrapAppear appear;
        std::sscanf(item.c_str(), "%d,%d,%f", &appear.col, &appear.row, &appear.delay);
        _appear.push_back(appear);
    }
    return true;
}

void TrapTemplate::forEachCell(const std::function<bool(const TrapCell&)>& f) const
{
    // An empty function is turned away here, since calling one would throw.
    MYLIB_CHECK_RETURN_VOID(f);
    for (const TrapCell& cell : _cells)
        if (!f(cell))
            return;
}

void TrapTemplate::forEachAppear(const std::function<bool(const TrapAppear&)>& f) const
{
    MYLIB_CHECK_RETURN_VOID(f);
    for (const TrapAppear& appear : _appear)
        if (!f(appear))
            return;
}
