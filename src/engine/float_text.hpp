// The shortest text that reads back to the same float or double, as std::to_chars writes it
// (plain or exponent form, whichever is shorter; plain on a tie). Every writer of numbers (the
// analytics events, the track dump, the scene data) goes through here, so builds whose standard
// library lacks the floating-point std::to_chars write the same bytes.
#pragma once

#include <string>

namespace crowdhop::engine {

std::string shortestText(float v);
std::string shortestText(double v);

// The same text found without std::to_chars: the fewest digits that read back, then the shorter
// of the two spellings. Used where std::to_chars for floating point is missing; public so that
// tests hold it equal to std::to_chars.
std::string shortestTextBySearch(float v);
std::string shortestTextBySearch(double v);

// Nine significant digits (printf's %.9g): every float reads back exactly, and a double (the
// game time) keeps the precision the trace has always written.
std::string nineDigitText(double v);

}  // namespace crowdhop::engine
