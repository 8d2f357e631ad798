// What the web build's label rasteriser could not draw: every character a label or the screen
// asked for that the page's glyph atlas lacks (drawn as a gap), for the page's state.
#pragma once

#include <cstdint>
#include <set>

namespace crowdhop::sdl {

const std::set<std::uint32_t>& missingGlyphs();

}  // namespace crowdhop::sdl
