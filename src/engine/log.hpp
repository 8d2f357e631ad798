// The game's log: one line of text per call to standard output (what tools and tests read), and a
// separate warning channel on standard error for everything else the program has to say.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace crowdhop::engine {

class Log {
 public:
  Log();  // lines go to standard output, warnings to standard error

  void line(std::string_view text);
  void warn(std::string_view text);

  // Redirects the channels (tests capture them; a null sink drops the channel).
  void setLineSink(std::function<void(std::string_view)> sink) { lineSink_ = std::move(sink); }
  void setWarnSink(std::function<void(std::string_view)> sink) { warnSink_ = std::move(sink); }
  // Keeps a copy of every line and warning from now on.
  void capture(bool on) { capture_ = on; }
  const std::vector<std::string>& lines() const { return lines_; }
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  std::function<void(std::string_view)> lineSink_;
  std::function<void(std::string_view)> warnSink_;
  std::vector<std::string> lines_;
  std::vector<std::string> warnings_;
  bool capture_ = false;
};

}  // namespace crowdhop::engine
