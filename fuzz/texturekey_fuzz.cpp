// Fuzz target of the texture archive key's setting: the input is the setting's text. A key that is
// read prints back (eight digits a word) to a text that reads to the same words, and is the key
// the texture cache then holds; a refused text leaves the words as they were.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/texture.h"
#include "fuzz/FuzzSupport.h"
#include "src/view/frame/GameView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    const std::string text(reinterpret_cast<const char*>(data), size);
    uint32_t words[4] = { 1, 2, 3, 4 };
    if (!GameView::readTextureArchiveKey(text, words)) {
        FUZZ_CHECK(words[0] == 1 && words[1] == 2 && words[2] == 3 && words[3] == 4);
        return 0;
    }
    char printed[40];
    std::snprintf(printed, sizeof printed, "%08x,%08x,%08x,%08x", words[0], words[1], words[2], words[3]);
    uint32_t again[4] = {};
    FUZZ_CHECK(GameView::readTextureArchiveKey(printed, again));
    engine::TextureCache::setArchiveKey(again);
    uint32_t held[4] = {};
    engine::TextureCache::getArchiveKey(held);
    for (int i = 0; i < 4; ++i)
        FUZZ_CHECK(again[i] == words[i] && held[i] == words[i]);
    return 0;
}
