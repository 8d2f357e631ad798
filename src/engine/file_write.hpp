// Writing a file the user named (a trace, a replay, a track dump, a picture, the analytics
// events): only a regular file, or a new one, is written. A FIFO, a device or a folder in its
// place is refused at once, without blocking, so no output path can hang the game.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace crowdhop::engine {

class OutputFile {
 public:
  enum class Mode { replace, append };

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  ~OutputFile();

  // Opens (and with `replace` empties) the file; false with `why` ("is a folder, not a file",
  // "is not a regular file (a pipe or a device?)", or the system's reason) when it cannot.
  bool open(const std::string& path, Mode mode, std::string& why);
  bool isOpen() const { return fd_ >= 0; }
  // Buffered; false once any write has failed.
  bool write(std::string_view bytes);
  bool flush();
  // Flushes and closes; false when a write or the close failed. Nothing happens when not open.
  bool close();
  // The system's reason for the first failed write ("No space left on device"), empty if none.
  std::string failure() const;

 private:
  bool writeOut(const char* data, std::size_t size);

  int fd_ = -1;
  std::string buffer_;
  bool failed_ = false;
  int error_ = 0;
};

// Replaces the file's contents with `bytes`, as an OutputFile; false with `why` on failure.
bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& why);

// Why `path` cannot take an output (something other than a regular file stands there), or none
// when nothing or a regular file does; for a check before a long run whose output comes last.
std::optional<std::string> outputProblem(const std::string& path);

}  // namespace crowdhop::engine
