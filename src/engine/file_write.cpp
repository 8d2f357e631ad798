// Output files that can only be regular files.
#include "engine/file_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace crowdhop::engine {
namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;
constexpr const char* kNotRegular = "is not a regular file (a pipe or a device?)";
constexpr const char* kFolder = "is a folder, not a file";

std::string reason(int error) {
  return std::generic_category().message(error);
}

}  // namespace

// The descriptor has one owner: the source is left with -1, so its destructor closes nothing and
// cannot close this object's file.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      buffer_(std::move(other.buffer_)),
      failed_(other.failed_),
      error_(other.error_) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    // The file held so far is flushed and closed first; overwriting fd_ would leak its descriptor
    // and lose its buffered bytes.
    close();
    fd_ = std::exchange(other.fd_, -1);
    buffer_ = std::move(other.buffer_);
    failed_ = other.failed_;
    error_ = other.error_;
  }
  return *this;
}

OutputFile::~OutputFile() {
  close();
}

bool OutputFile::open(const std::string& path, Mode mode, std::string& why) {
  close();
  // Reset only after close(), which can itself record a failure of the previous file; that must
  // not make writes to the new one refuse.
  failed_ = false;
  error_ = 0;
  buffer_.clear();
  // Non-blocking, so a FIFO with no reader fails at once (ENXIO) instead of waiting for one; the
  // file is emptied only once it is known to be a regular file.
  const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                    (mode == Mode::append ? O_APPEND : 0);
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) {
    const int e = errno;
    why = e == ENXIO ? kNotRegular : e == EISDIR ? kFolder : reason(e);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    why = reason(errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    why = S_ISDIR(st.st_mode) ? kFolder : kNotRegular;
    ::close(fd);
    return false;
  }
  const int now = ::fcntl(fd, F_GETFL);
  // The flag served only the open. Without it, later writes block as usual.
  if (now >= 0) ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
  if (mode == Mode::replace && st.st_size != 0 && ::ftruncate(fd, 0) != 0) {
    why = reason(errno);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool OutputFile::write(std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  // With 65,000 bytes buffered, 1,000 more would pass 65,536, so the buffer is written out first
  // and the new bytes start it afresh. A piece larger than the whole buffer goes straight to the
  // file, after that flush, so the order of bytes holds.
  if (buffer_.size() + bytes.size() > kBufferBytes) {
    if (!flush()) return false;
    if (bytes.size() > kBufferBytes) return writeOut(bytes.data(), bytes.size());
  }
  buffer_.append(bytes);
  return true;
}

bool OutputFile::flush() {
  if (fd_ < 0 || failed_) return false;
  const bool ok = writeOut(buffer_.data(), buffer_.size());
  // Emptied on failure too: failed_ then makes every later write and flush refuse, until open()
  // resets it.
  buffer_.clear();
  return ok;
}

bool OutputFile::writeOut(const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    // The system may take only part of the bytes, so the loop goes on from `done`; an interrupted
    // call is simply repeated.
    const ssize_t n = ::write(fd_, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      // A write that returns 0 sets no errno, so it is reported as a full disk.
      error_ = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool OutputFile::close() {
  if (fd_ < 0) return !failed_;
  bool ok = flush();
  // The descriptor is closed even when the flush failed, but a close error is recorded only after
  // a good flush, so the first reason is kept.
  if (::close(fd_) != 0 && ok) {
    failed_ = true;
    error_ = errno;
    ok = false;
  }
  fd_ = -1;
  return ok;
}

std::string OutputFile::failure() const {
  return failed_ ? reason(error_) : std::string();
}

bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& why) {
  OutputFile f;
  if (!f.open(path, OutputFile::Mode::replace, why)) return false;
  // The result can be ignored: a failure stays in failed_, and close() returns false for it.
  f.write(bytes);
  if (f.close()) return true;
  why = f.failure();
  return false;
}

std::optional<std::string> outputProblem(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;  // nothing there: a new file
  if (S_ISDIR(st.st_mode)) return std::string(kFolder);
  if (!S_ISREG(st.st_mode)) return std::string(kNotRegular);
  return std::nullopt;
}

}  // namespace crowdhop::engine
