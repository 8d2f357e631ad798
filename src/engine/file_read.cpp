#include "engine/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace crowdhop::engine {

FileRead readRegularFile(const std::string& path, std::size_t maxBytes) {
  FileRead r;
  // Non-blocking, so opening a FIFO with no writer returns at once instead of waiting forever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    r.error = errno;
    // A file where a folder of the path should be: nothing can exist below it.
    r.status = r.error == ENOENT || r.error == ENOTDIR ? FileRead::Status::missing
                                                       : FileRead::Status::error;
    return r;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    r.error = errno;
    ::close(fd);
    return r;
  }
  if (S_ISDIR(st.st_mode) || !S_ISREG(st.st_mode)) {
    r.status = S_ISDIR(st.st_mode) ? FileRead::Status::folder : FileRead::Status::notRegular;
    ::close(fd);
    return r;
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    r.status = FileRead::Status::tooLarge;
    ::close(fd);
    return r;
  }
  // The file may still grow while it is read: stop one byte past the cap.
  std::string text;
  char buf[8192];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      r.error = errno;
      ::close(fd);
      return r;
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    if (text.size() > maxBytes) {
      r.status = FileRead::Status::tooLarge;
      ::close(fd);
      return r;
    }
  }
  ::close(fd);
  r.status = FileRead::Status::ok;
  r.text = std::move(text);
  return r;
}

std::string describeFailure(const FileRead& r, std::size_t maxBytes) {
  switch (r.status) {
    case FileRead::Status::ok:
      return "was read";
    case FileRead::Status::missing:
      return "does not exist";
    case FileRead::Status::folder:
      return "is a folder, not a file";
    case FileRead::Status::notRegular:
      return "is not a regular file (a pipe or a device?)";
    case FileRead::Status::tooLarge:
      return "is larger than " + std::to_string(maxBytes) + " bytes";
    case FileRead::Status::error:
      break;
  }
  return "cannot be read: " + std::generic_category().message(r.error);
}

}  // namespace crowdhop::engine
