// Reading a whole file that the user may have replaced with anything: only regular files are
// read (a FIFO, a device or a folder is refused without blocking), and never more than a cap.
#pragma once

#include <cstddef>
#include <string>

namespace crowdhop::engine {

struct FileRead {
  enum class Status { ok, missing, folder, notRegular, tooLarge, error };
  Status status = Status::error;
  std::string text;  // the contents when ok
  int error = 0;     // errno when status is error
};

FileRead readRegularFile(const std::string& path, std::size_t maxBytes);

// What went wrong, for a message: "is a folder, not a file", "is larger than 1048576 bytes"...
std::string describeFailure(const FileRead& r, std::size_t maxBytes);

}  // namespace crowdhop::engine
