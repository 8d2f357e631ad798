// The symbols the renderer draws on the screen by itself, with no label of the game behind them
// (the tutorial's arrows and pointing hand), in UTF-8. Named once, here, so that a font baked
// ahead of time (the web build's glyph atlas) holds them as well as the labels' texts.
#pragma once

#include <array>

namespace crowdhop::frontend {

inline constexpr const char* kLeftArrowSymbol = "\xE2\x97\x80";     // U+25C0
inline constexpr const char* kRightArrowSymbol = "\xE2\x96\xB6";    // U+25B6
inline constexpr const char* kPointingHandSymbol = "\xE2\x98\x9D";  // U+261D

inline constexpr std::array<const char*, 3> kScreenSymbols{kLeftArrowSymbol, kRightArrowSymbol,
                                                           kPointingHandSymbol};

}  // namespace crowdhop::frontend
