// The colours every screen shares: red for what the player cannot afford or lacks, green for a
// gain, the quality hues and the ordinary label text. Each stands as an RGB and an opaque RGBA value.
#pragma once

#include "engine/geometry.h"

inline const engine::Color3B COLOR3B_RED(230, 65, 5);
inline const engine::Color3B COLOR3B_ORANGE(255, 200, 0);
inline const engine::Color3B COLOR3B_YELLOW(255, 255, 50);
inline const engine::Color3B COLOR3B_GREEN(90, 190, 0);
inline const engine::Color3B COLOR3B_BLUE(0, 200, 255);
inline const engine::Color3B COLOR3B_PURPLE(200, 0, 255);
inline const engine::Color3B COLOR3B_GRAY(215, 188, 123);
inline const engine::Color3B COLOR3B_FONT_LABEL(149, 113, 69);

inline const engine::Color4B COLOR4B_RED(230, 65, 5, 255);
inline const engine::Color4B COLOR4B_ORANGE(255, 200, 0, 255);
inline const engine::Color4B COLOR4B_YELLOW(255, 255, 50, 255);
inline const engine::Color4B COLOR4B_GREEN(90, 190, 0, 255);
inline const engine::Color4B COLOR4B_BLUE(0, 200, 255, 255);
inline const engine::Color4B COLOR4B_PURPLE(200, 0, 255, 255);
inline const engine::Color4B COLOR4B_GRAY(215, 188, 123, 255);
inline const engine::Color4B COLOR4B_FONT_LABEL(149, 113, 69, 255);
