#include "src/control/ResMgr.h"

namespace
{

ResMgr* s_res_mgr = nullptr;

} // namespace

ResMgr* ResMgr::singleton()
{
    if (!s_res_mgr)
        s_res_mgr = new ResMgr();
    return s_res_mgr;
}

void ResMgr::destroySingleton()
{
    ResMgr* mgr = s_res_mgr;
    s_res_mgr = nullptr;
    engine::safeRelease(mgr);
}

engine::Color3B ResMgr::getColorWithQuality(int quality) const
{
    static const engine::Color3B kColors[] = { engine::Color3B(255, 255, 255), engine::Color3B(0, 200, 255),
        engine::Color3B(200, 0, 255), engine::Color3B(255, 200, 0), engine::Color3B(230, 65, 5) };
    if (quality < 1)
        quality = 1;
    if (quality > 5)
        quality = 5;
    return kColors[quality - 1];
}
