// Fuzz target of the guide mask's reading of a script's hole tables: the input makes the arguments
// of a "ShowMask" call (tables whose keys hold numbers, texts, booleans or nothing), which are read
// in a protected call; the holes read are then put on a mask, and the centre of every touch hole
// with a size lets a touch through.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/LuaSandbox.h"
#include "src/view/frame/MaskView.h"

namespace
{

std::vector<MaskView::GuideHole> s_holes;

int readHoles(lua_State* L)
{
    s_holes = MaskView::readGuideHoles(L, 2);
    return 0;
}

const char* const kKeys[] = { "file", "x", "y", "dw", "dh", "mw", "mh", "other" };

void pushValue(lua_State* L, fuzz::Parts& parts)
{
    switch (parts.byte() % 5) {
    case 0:
        fuzz::pushFuzzNumber(L, [&] { return parts.byte(); });
        break;
    case 1: {
        std::string text = parts.next();
        lua_pushlstring(L, text.data(), text.size());
        break;
    }
    case 2:
        lua_pushboolean(L, parts.byte() & 1);
        break;
    case 3:
        lua_newtable(L);
        break;
    default:
        lua_pushnil(L);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    fuzz::Parts parts(data, size);
    fuzz::LuaSandbox sandbox;
    lua_State* L = sandbox.state();
    lua_pushcfunction(L, readHoles);
    lua_pushboolean(L, parts.byte() & 1);
    const int arguments = 1 + parts.byte() % 24;
    for (int a = 0; a < arguments; ++a) {
        if (parts.byte() % 4 == 0) {
            pushValue(L, parts);
            continue;
        }
        lua_newtable(L);
        const int keys = parts.byte() % 10;
        for (int k = 0; k < keys; ++k) {
            lua_pushstring(L, kKeys[parts.byte() % 8]);
            pushValue(L, parts);
            lua_rawset(L, -3);
        }
    }
    s_holes.clear();
    FUZZ_CHECK(lua_pcall(L, arguments + 1, 0, 0) == LUA_OK);
    FUZZ_CHECK(int(s_holes.size()) <= MaskView::kMaxGuideHoles);

    auto* mask = new MaskView();
    if (mask->init()) {
        for (const MaskView::GuideHole& hole : s_holes) {
            FUZZ_CHECK(hole.file.size() <= 256);
            mask->addHole(hole.position, hole.touch);
        }
        for (const MaskView::GuideHole& hole : s_holes)
            if (hole.touch.width > 0 && hole.touch.height > 0)
                FUZZ_CHECK(mask->isInTouchHole(hole.position));
    }
    mask->release();
    s_holes.clear();
    return 0;
}
