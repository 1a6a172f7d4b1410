// Presentation lookups shared by the screens, the controller and the model's texts: the colours of
// item qualities. It holds no game state and owns nothing of the game.
#pragma once

#include "engine/geometry.h"
#include "engine/ref.h"

class ResMgr : public engine::Ref
{
public:
    static ResMgr* singleton();
    static void destroySingleton();

    // 1 or less white, 2 blue, 3 purple, 4 orange, 5 or more red.
    engine::Color3B getColorWithQuality(int quality) const;

private:
    ResMgr() = default;
};
