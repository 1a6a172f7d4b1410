// Pictures of a frame for people to look at: the draws of a frame's record painted into a PNG image
// of the window's size. Sprites and nine-slices are their boxes, filled with a colour taken from
// the image's name and labelled with that name in small letters; labels are their text in the
// DejaVu font through FreeType, with WenQuanYi Micro Hei for the characters DejaVu lacks (Chinese,
// Japanese, Korean) where that font is installed, the words of a line of rich text (labels side by
// side on one baseline) at one size; a colour layer is its colour; draw nodes show their box outline. Opacity, colour and the scissor box are applied as recorded; what is drawn
// into a render texture (a layer under a render effect) is painted where that texture lands on
// the screen, and the texture itself is left out. Nothing compares these pictures: they are not a test oracle.
#pragma once

#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/renderer.h"

namespace engine
{

// The font file of the characters the main font lacks; without it those are drawn as the main
// font's empty boxes.
extern const char* const kFramePictureFallbackFont;

// Writes the picture (through a temporary file renamed into place); false with a logged reason
// when the file cannot be written.
bool writeFramePicture(const std::vector<RenderRecord>& record, const Size& size, const std::string& path);
// The picture of the director's last rendered frame at the window size.
bool writeLastFramePicture(const std::string& path);

} // namespace engine
