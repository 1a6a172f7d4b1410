#include "src/model/world/Template.h"

std::string Template::realType() const
{
    return "Template";
}

bool Template::isTypeOf(const std::string& name) const
{
    return name == "Template";
}

bool Template::initWithDataLine(engine::Dictionary* data)
{
    if (!data)
        return false;
    unsigned id = data->uintForKey("ID");
    if (id == 0)
        id = data->uintForKey("id");
    _id = id;
    return _id != 0;
}

bool Template::initWithData(engine::Dictionary*)
{
    return true;
}
