#include "src/model/player/DiaryTemplate.h"

#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"

std::vector<DiaryTemplate*> DiaryTemplate::findAppearDiariesWithFloor(int floor)
{
    std::vector<DiaryTemplate*> pages;
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (!player)
        return pages;
    EntityMgr::singleton()->forEachTemplateWithType<DiaryTemplate>([&](DiaryTemplate* page) {
        if (page && page->_min_floor <= floor && floor <= page->_max_floor && player->canOwnDiary(page->getID())) {
            page->retain();
            pages.push_back(page);
        }
        return true;
    });
    return pages;
}

std::string DiaryTemplate::realType() const
{
    return "DiaryTemplate";
}

bool DiaryTemplate::isTypeOf(const std::string& name) const
{
    return name == "DiaryTemplate" || Template::isTypeOf(name);
}

bool DiaryTemplate::initWithDataLine(engine::Dictionary* data)
{
    MYLIB_CHECK_RETURN(Super::initWithDataLine(data), false);
    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    _title = FormatString(strings->getString(data->valueForKey("Title").c_str()));
    _content = FormatString(strings->getString(data->valueForKey("Content").c_str()));
    _min_floor = data->intForKey("MinFloor");
    _max_floor = data->intForKey("MaxFloor");
    _percent = data->floatForKey("Percent");
    _pre_diary = data->uintForKey("Condition");
    return true;
}
