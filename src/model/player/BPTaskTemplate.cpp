#include "src/model/player/BPTaskTemplate.h"

#include "mylib/common/output.h"
#include "mylib/common/tools.h"

std::string BPTaskTemplate::realType() const
{
    return "BPTaskTemplate";
}

bool BPTaskTemplate::isTypeOf(const std::string& name) const
{
    return name == "BPTaskTemplate" || Template::isTypeOf(name);
}

bool BPTaskTemplate::initWithDataLine(engine::Dictionary* data)
{
    using Super = Template;
    MYLIB_CHECK_RETURN(Super::initWithDataLine(data), false);
    _type = data->intForKey("Type");
    _need_pay = data->boolForKey("NeedPay");
    _require_num = data->intForKey("RequireNum");
    _score = data->intForKey("Score");
    _description = NewLocalStringMgr::singleton()->getString(StringWithFormat("bptask_%d", _type).c_str());
    return true;
}
