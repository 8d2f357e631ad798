// The replay file: a text header, then one line per frame:
//   f SECONDS WIDTH HEIGHT MOUSE TOUCHES [ID PHASE X Y]... CLICKS [X Y]...
// and "x N" for N more copies of the frame above it. Numbers are written so that they read back
// to the very same value.
#include "app/replay.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "engine/engine.hpp"
#include "engine/float_text.hpp"
#include "engine/text_limit.hpp"

namespace crowdhop::app {
namespace {

// Compared with the whole first line, so a file whose format number differs is refused by the same
// check as a file that is no replay.
constexpr std::string_view kMagic = "crowdhop-replay 1";
constexpr std::string_view kBom = "\xEF\xBB\xBF";
// The counts are checked against these limits before parseFrame loops over them, so a line cannot
// ask for more than 64 touches or 64 clicks.
constexpr int kMaxTouches = 64;
constexpr int kMaxClicks = 64;
constexpr int kMaxScreen = 100000;

// 17 significant digits are enough to tell any two doubles apart, so strtod gives back the same
// value: 0.1 becomes 0.10000000000000001. The longest such text is about 24 characters, well
// within the buffer.
std::string exact(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// Nine digits do for a float what 17 do for a double: 0.1f is written as 0.100000001. Fewer digits
// could read back as a neighbouring value.
std::string exact(float v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

// Reads space-separated fields of one line.
class Fields {
 public:
  explicit Fields(std::string_view line) : rest_(line) {}
  // Takes the text up to the next space and drops that one space. Two spaces in a row give an
  // empty field, which is reported as none, just like the end of the line.
  std::optional<std::string_view> word() {
    if (rest_.empty()) return std::nullopt;
    const size_t sp = rest_.find(' ');
    const std::string_view w = rest_.substr(0, sp);
    rest_ = sp == std::string_view::npos ? std::string_view() : rest_.substr(sp + 1);
    if (w.empty()) return std::nullopt;
    return w;
  }
  // The whole field must be the number: from_chars skips no blanks and stops at the first foreign
  // character, so "12a" fails on the end pointer and an overflow fails on ec. After a failure
  // `out` may still hold a value out of range, so callers give up on the line.
  template <class T>
  bool integer(T& out, T lo, T hi) {
    const auto w = word();
    if (!w) return false;
    auto [p, ec] = std::from_chars(w->data(), w->data() + w->size(), out);
    return ec == std::errc() && p == w->data() + w->size() && out >= lo && out <= hi;
  }
  bool real(double& out) {
    const auto w = word();
    if (!w || w->size() > 40) return false;
    // strtod needs a terminating zero, which a view into a longer line does not have, hence the
    // copy. The limit of 40 characters keeps it small and leaves room for what exact() writes.
    const std::string s(*w);
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    // Words such as "inf" and "nan" are numbers to strtod, and an overflow comes back as infinity;
    // the finite check refuses them all.
    return end == s.c_str() + s.size() && std::isfinite(out);
  }
  bool real(float& out) {
    double d = 0;
    // The range is checked while the value is still a double, because converting one that a float
    // cannot hold is undefined.
    if (!real(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
      return false;
    out = static_cast<float>(d);
    return true;
  }
  bool done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// Reads a frame line into `r`; returns what is wrong with it, or none.
std::optional<std::string> parseFrame(std::string_view line, ReplayFrame& r) {
  // Fields are taken strictly in the order replayFrameText writes them. "f 0.5 800 600 1 0 1 10
  // 20" is half a second at 800 by 600, mouse down, no touches, and one click at (10, 20).
  Fields f(line);
  const std::string notAFrame = "not a frame: " + engine::cutForMessage(line, 80);
  int mouse = 0, touches = 0, clicks = 0;
  // word() gives an empty optional at the end of the line, and that is unequal to any text, so a
  // missing field fails the same comparison as a wrong one.
  if (f.word() != std::string_view("f") || !f.real(r.seconds)) return notAFrame;
  if (!(r.seconds >= 0.0 && r.seconds <= kReplayMaxFrameSeconds))
    return "frame time " + engine::shortestText(r.seconds) + " is outside 0 to " +
           engine::shortestText(kReplayMaxFrameSeconds) + " s";
  if (!f.integer(r.input.screenWidth, 0, kMaxScreen) ||
      !f.integer(r.input.screenHeight, 0, kMaxScreen) || !f.integer(mouse, 0, 1) ||
      !f.integer(touches, 0, kMaxTouches))
    return notAFrame;
  r.input.mouseButtonPressed = mouse == 1;
  for (int i = 0; i < touches; ++i) {
    engine::Touch t;
    int phase = 0;
    if (!f.integer(t.fingerId, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()) ||
        !f.integer(phase, 0, 4) || !f.real(t.position.x) || !f.real(t.position.y))
      return notAFrame;
    // The cast itself checks nothing; the 0 to 4 limit on `phase` above is what bounds it.
    t.phase = static_cast<engine::TouchPhase>(phase);
    r.input.touches.push_back(t);
  }
  if (!f.integer(clicks, 0, kMaxClicks)) return notAFrame;
  for (int i = 0; i < clicks; ++i) {
    engine::Vec2 c;
    if (!f.real(c.x) || !f.real(c.y)) return notAFrame;
    r.input.clicks.push_back(c);
  }
  if (!f.done()) return notAFrame;
  return std::nullopt;
}

}  // namespace

// The lines must stay in the order of ReplayParser's Expect states. The version and the digest are
// each read back as a single field, so they must be neither empty nor contain a space.
std::string replayHeaderText(const ReplayHeader& h) {
  std::string s = std::string(kMagic) + "\n";
  s += "version " + h.gameVersion + "\n";
  s += "seed " + std::to_string(h.seed) + "\n";
  s += "data " + h.dataDigest + "\n";
  s += "level " + (h.startLevel ? std::to_string(*h.startLevel) : std::string("none")) + "\n";
  return s;
}

// Each list is preceded by its length, which is how parseFrame knows where the touches stop and
// the clicks start. ReplayRecorder also compares these texts to find equal frames, so whatever
// tells two frames apart has to appear here.
std::string replayFrameText(const ReplayFrame& fr) {
  const engine::InputFrame& in = fr.input;
  std::string s = "f " + exact(fr.seconds) + " " + std::to_string(in.screenWidth) + " " +
                  std::to_string(in.screenHeight) + " " + (in.mouseButtonPressed ? "1" : "0") +
                  " " + std::to_string(in.touches.size());
  for (const engine::Touch& t : in.touches)
    s += " " + std::to_string(t.fingerId) + " " + std::to_string(static_cast<int>(t.phase)) + " " +
         exact(t.position.x) + " " + exact(t.position.y);
  s += " " + std::to_string(in.clicks.size());
  for (const engine::Vec2& c : in.clicks) s += " " + exact(c.x) + " " + exact(c.y);
  return s + "\n";
}

std::string ReplayParser::fail(const std::string& what) const {
  return "replay line " + std::to_string(line_) + ": " + what;
}

// Moves one header state per line, then stays in the frame state. A completed run waits in ready_,
// which the next frame line or "end" overwrites, so callers must call takeRun() after each line.
// For "f A", "x 2", "f B", "end", the third line releases A with count 3 and the fourth releases B
// with count 1.
std::optional<std::string> ReplayParser::feed(std::string_view line) {
  ++line_;
  if (ended_) return std::nullopt;  // what follows the end is not read
  // An editor's line ends and byte-order mark are not part of the replay.
  if (line_ == 1 && line.substr(0, kBom.size()) == kBom) line.remove_prefix(kBom.size());
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > kReplayMaxLineBytes)
    return fail("longer than " + std::to_string(kReplayMaxLineBytes) + " bytes");
  Fields f(line);
  switch (expect_) {
    case Expect::magic:
      if (line != kMagic) return "not a crowdhop replay, or one of another format";
      expect_ = Expect::version;
      return std::nullopt;
    case Expect::version: {
      if (f.word() != std::string_view("version")) return fail("expected the game version");
      const auto v = f.word();
      if (!v || !f.done()) return fail("expected the game version");
      header_.gameVersion = std::string(*v);
      expect_ = Expect::seed;
      return std::nullopt;
    }
    case Expect::seed:
      if (f.word() != std::string_view("seed") ||
          !f.integer(header_.seed, uint64_t{0}, std::numeric_limits<uint64_t>::max()) || !f.done())
        return fail("expected the seed");
      expect_ = Expect::data;
      return std::nullopt;
    case Expect::data: {
      const auto key = f.word();
      const auto v = f.word();
      if (key != std::string_view("data") || !v || !f.done())
        return fail("expected the designer data digest");
      header_.dataDigest = std::string(*v);
      expect_ = Expect::level;
      return std::nullopt;
    }
    case Expect::level: {
      if (f.word() != std::string_view("level")) return fail("expected the stored level");
      // "none" is matched on the whole line, since `f` has already moved past the word "level".
      // With any other text, the rest must be one 32-bit number.
      if (line == "level none") {
        header_.startLevel.reset();
      } else {
        int32_t l = 0;
        if (!f.integer(l, std::numeric_limits<int32_t>::min(),
                       std::numeric_limits<int32_t>::max()) ||
            !f.done())
          return fail("expected the stored level");
        header_.startLevel = l;
      }
      expect_ = Expect::frames;
      return std::nullopt;
    }
    case Expect::frames:
      break;
  }
  if (line == "end") {
    ended_ = true;
    ready_ = std::move(open_);
    open_.reset();
    return std::nullopt;
  }
  if (line.substr(0, 2) == "x ") {
    uint64_t n = 0;
    f.word();
    // One repeat per frame line, as the recorder writes them: a run's count then always fits
    // one repeat line when it is written back.
    if (openRepeated_) return fail("a second repeat of the same frame line");
    if (!open_ || !f.integer(n, uint64_t{1}, kReplayMaxRepeat) || !f.done())
      return fail("a repeat needs a frame line above it and a count from 1 to " +
                  std::to_string(kReplayMaxRepeat));
    // The frame line itself already counts as one, so "x 3" makes 4. With a single repeat allowed,
    // the count stays at or below kReplayMaxRepeat + 1 and cannot overflow.
    open_->count += n;
    openRepeated_ = true;
    return std::nullopt;
  }
  ReplayRun run;
  if (auto e = parseFrame(line, run.frame)) return fail(*e);
  // The new frame is parsed before the old run is released, so a bad line leaves the open run as
  // it was. At the first frame open_ is empty, and so ready_ stays empty too.
  ready_ = std::move(open_);
  open_ = std::move(run);
  openRepeated_ = false;
  return std::nullopt;
}

// After an "end" line this changes nothing, so callers may call it either way. A complete header
// with no frames is accepted and yields no run.
std::optional<std::string> ReplayParser::finish() {
  if (!headerRead()) return std::string("the replay ends inside its header");
  if (!ended_) {
    ended_ = true;
    ready_ = std::move(open_);
    open_.reset();
  }
  return std::nullopt;
}

std::optional<ReplayRun> ReplayParser::takeRun() {
  std::optional<ReplayRun> r = std::move(ready_);
  // Moving out of an optional leaves it engaged with a hollow value; without the reset the same
  // run would be handed out again, emptied.
  ready_.reset();
  return r;
}

std::variant<Replay, std::string> parseReplay(std::string_view text) {
  ReplayParser parser;
  Replay r;
  while (!parser.ended()) {
    const size_t nl = text.find('\n');
    if (nl == std::string_view::npos) break;  // cut off by a crash: the partial line is dropped
    if (auto e = parser.feed(text.substr(0, nl))) return *e;
    text.remove_prefix(nl + 1);
    if (auto run = parser.takeRun()) r.runs.push_back(std::move(*run));
  }
  if (auto e = parser.finish()) return *e;
  // Only a text without a complete "end" line still has a run here, released by finish();
  // otherwise the loop has already taken the last one.
  if (auto run = parser.takeRun()) r.runs.push_back(std::move(*run));
  r.header = parser.header();
  return r;
}

uint64_t Replay::frameCount() const {
  uint64_t n = 0;
  // The room left is compared before adding, because an unsigned sum would wrap to a small number
  // instead of stopping at the largest.
  for (const ReplayRun& r : runs)
    n = r.count > std::numeric_limits<uint64_t>::max() - n ? std::numeric_limits<uint64_t>::max()
                                                           : n + r.count;
  return n;
}

// The lines of a file read in blocks: a line longer than a replay's longest is handed on cut
// just past that length (the parser refuses it), so no line costs more memory than that.
class ReplayFile::Lines {
 public:
  explicit Lines(int fd) : fd_(fd) {}
  enum class Status { line, end, error };
  // Buffer and position survive between calls, as one block usually holds many lines and a line
  // may span blocks. Each round appends what the block has of the line, then returns at a line end
  // or reads the next block.
  Status next(std::string& line) {
    line.clear();
    for (;;) {
      const size_t nl = buffer_.find('\n', pos_);
      const size_t take = (nl == std::string::npos ? buffer_.size() : nl) - pos_;
      if (!skipping_) {
        // At most one byte past the limit is kept, enough for the parser to see the line is too
        // long. Of a 20,000-byte line, 16,385 bytes are kept and the rest is only searched for its
        // line end.
        line.append(buffer_, pos_, std::min(take, kReplayMaxLineBytes + 1 - line.size()));
        skipping_ = line.size() > kReplayMaxLineBytes;
      }
      if (nl != std::string::npos) {
        pos_ = nl + 1;
        skipping_ = false;
        return Status::line;
      }
      buffer_.clear();
      pos_ = 0;
      if (eof_) return Status::end;  // a last line with no line end was cut off: dropped
      buffer_.resize(kBlockBytes);
      ssize_t n = 0;
      do n = ::read(fd_, buffer_.data(), buffer_.size());
      while (n < 0 && errno == EINTR);
      if (n < 0) {
        error_ = errno;
        buffer_.clear();
        return Status::error;
      }
      buffer_.resize(static_cast<size_t>(n));
      eof_ = n == 0;
    }
  }
  int error() const { return error_; }

 private:
  static constexpr size_t kBlockBytes = 64 * 1024;
  int fd_;
  std::string buffer_;
  size_t pos_ = 0;
  bool eof_ = false;
  bool skipping_ = false;  // the rest of an overlong line
  int error_ = 0;
};

ReplayFile::~ReplayFile() {
  if (fd_ >= 0) ::close(fd_);
}

// Adds to frames_, so it must run once per file, on a count of zero.
std::optional<std::string> ReplayFile::pass(ReplayParser& parser, Lines& lines) {
  std::string line;
  while (!parser.ended()) {
    const Lines::Status s = lines.next(line);
    if (s == Lines::Status::error)
      return "cannot read: " + std::generic_category().message(lines.error());
    if (s == Lines::Status::end) break;
    if (auto e = parser.feed(line)) return e;
    // ~frames_ is the largest 64-bit number minus frames_, the room that is left, so the sum stops
    // at the top instead of wrapping.
    if (auto run = parser.takeRun()) frames_ = frames_ + std::min(run->count, ~frames_);
  }
  if (auto e = parser.finish()) return e;
  if (auto run = parser.takeRun()) frames_ = frames_ + std::min(run->count, ~frames_);
  return std::nullopt;
}

std::variant<std::unique_ptr<ReplayFile>, std::string> ReplayFile::open(const std::string& path) {
  const std::string shown = engine::pathForMessage(path);
  // Non-blocking, so a FIFO with no writer is refused at once instead of waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return shown + ": cannot read: " + std::generic_category().message(errno);
  // The object takes the descriptor before any check, so each early return below closes it through
  // the destructor.
  std::unique_ptr<ReplayFile> file(new ReplayFile());
  file->fd_ = fd;
  file->path_ = path;
  struct stat st {};
  // Asks about the open descriptor rather than the path, so the answers concern the very file that
  // is read, even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0)
    return shown + ": cannot read: " + std::generic_category().message(errno);
  if (S_ISDIR(st.st_mode)) return shown + ": cannot read: it is a folder, not a file";
  if (!S_ISREG(st.st_mode))
    return shown + ": cannot read: it is not a regular file (a pipe or a device?)";
  if (static_cast<unsigned long long>(st.st_size) > kReplayMaxBytes)
    return shown + ": cannot read: it is larger than " + std::to_string(kReplayMaxBytes) + " bytes";
  // The whole file is checked first, so a damaged one is refused before anything plays.
  {
    ReplayParser check;
    Lines lines(fd);
    if (auto e = file->pass(check, lines)) return shown + ": " + *e;
    file->header_ = check.header();
  }
  // The check pass left the shared file offset at the end of what it read. Rewinding needs a fresh
  // Lines as well, since the old one holds buffered text and its own end mark.
  if (::lseek(fd, 0, SEEK_SET) != 0)
    return shown + ": cannot read: " + std::generic_category().message(errno);
  // The play pass: the header again, then the runs as they are asked for.
  file->lines_ = std::make_unique<Lines>(fd);
  std::string line;
  while (!file->parser_.headerRead()) {
    if (file->lines_->next(line) != Lines::Status::line || file->parser_.feed(line))
      return shown + ": cannot read: it changed while it was read";
  }
  return file;
}

std::optional<ReplayRun> ReplayFile::next() {
  std::string line;
  for (;;) {
    // Taken before the end is tested: the "end" line both ends the parser and releases the last
    // run, which would otherwise be lost. Once error_ is set, later calls keep returning none.
    if (auto run = parser_.takeRun()) return run;
    if (parser_.ended() || !error_.empty()) return std::nullopt;
    const Lines::Status s = lines_->next(line);
    std::optional<std::string> e;
    if (s == Lines::Status::line) {
      e = parser_.feed(line);
    } else if (s == Lines::Status::end) {
      e = parser_.finish();
    } else {
      e = "cannot read: " + std::generic_category().message(lines_->error());
    }
    if (e) error_ = engine::pathForMessage(path_) + " changed while it played: " + *e;
  }
}

bool ReplayRecorder::open(const std::string& path, const ReplayHeader& header, std::string& error) {
  std::string why;
  if (!out_.open(path, engine::OutputFile::Mode::replace, why) ||
      !out_.write(replayHeaderText(header))) {
    // `why` is filled by a failed open; when it is empty the header write failed, and the reason
    // comes from the output file.
    error = "cannot write the replay file " + engine::pathForMessage(path) + ": " +
            (why.empty() ? out_.failure() : why);
    return false;
  }
  return true;
}

void ReplayRecorder::attach(engine::Engine& engine) {
  // The listener keeps a pointer to this recorder, which must neither move nor be destroyed until
  // finish() removes it.
  engine.setFrameInputListener([this](const engine::InputFrame& in, double seconds) {
    // The frontends never run a longer frame; a replay holds only what it can read back.
    const double held = std::clamp(seconds, 0.0, kReplayMaxFrameSeconds);
    std::string text = replayFrameText(ReplayFrame{held, in});
    // Frames A, A, A, B are written as A, "x 2", B. last_ starts empty and no frame text is, so
    // the first frame is always written out. At the repeat limit the frame is written again and
    // counting restarts.
    if (text == last_ && repeats_ < kReplayMaxRepeat) {
      ++repeats_;
      return;
    }
    flushRepeats();
    out_.write(text);
    last_ = std::move(text);
  });
}

void ReplayRecorder::flushRepeats() {
  // A repeat line applies to the frame line above it, so it has to go out before the next frame or
  // "end".
  if (repeats_ > 0) out_.write("x " + std::to_string(repeats_) + "\n");
  repeats_ = 0;
}

bool ReplayRecorder::finish(engine::Engine& engine) {
  // The listener goes first, so no frame can be written after "end".
  engine.setFrameInputListener(nullptr);
  flushRepeats();
  out_.write("end\n");
  return out_.close();
}

namespace {

// The runs of a replay already in memory.
class RunList final : public ReplayRunSource {
 public:
  explicit RunList(std::vector<ReplayRun> runs) : runs_(std::move(runs)) {}
  std::optional<ReplayRun> next() override {
    if (at_ >= runs_.size()) return std::nullopt;
    // Runs are moved out, so the list can be played only once.
    return std::move(runs_[at_++]);
  }

 private:
  std::vector<ReplayRun> runs_;
  size_t at_ = 0;
};

}  // namespace

ReplayInput::ReplayInput(std::vector<ReplayRun> runs)
    : ReplayInput(std::make_unique<RunList>(std::move(runs))) {}

ReplayInput::ReplayInput(std::unique_ptr<ReplayRunSource> source) : source_(std::move(source)) {
  // Fetches the first run at once, so exhausted() is right before the first frame is asked for.
  // The source must not be null.
  advance();
}

// Moves on to the next run with frames in it.
void ReplayInput::advance() {
  taken_ = 0;
  // Without this skip, next() would hand out one frame of a run that has none.
  do run_ = source_->next();
  while (run_ && run_->count == 0);
}

engine::InputFrame ReplayInput::next(engine::Engine&, int, int) {
  if (exhausted()) return {};
  lastSeconds_ = run_->frame.seconds;
  // Copied, not moved: the same frame is handed out `count` times, and advance() may replace run_
  // before the return.
  engine::InputFrame in = run_->frame.input;
  // Moves on with the last frame of a run, not on the call after it, so exhausted() turns true as
  // soon as the final frame is handed out.
  if (++taken_ >= run_->count) advance();
  return in;
}

std::optional<double> ReplayInput::frameSeconds() const {
  // The time belongs to the frame next() handed out last, so it is read after next(); before the
  // first frame there is none.
  return lastSeconds_;
}

}  // namespace crowdhop::app
