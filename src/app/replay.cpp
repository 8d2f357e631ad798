// The replay file: a text header, then one line per frame:
//   f SECONDS WIDTH HEIGHT MOUSE TOUCHES [ID PHASE X Y]... CLICKS [X Y]...
// and "x N" for N more copies of the frame above it. Numbers are written so that they read back
// to the very same value.
#include "app/replay.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/engine.hpp"
#include "engine/file_read.hpp"
#include "engine/text_limit.hpp"

namespace crowdhop::app {
namespace {

constexpr std::string_view kMagic = "crowdhop-replay 1";
constexpr int kMaxTouches = 64;
constexpr int kMaxClicks = 64;
constexpr int kMaxScreen = 100000;
constexpr uint64_t kMaxRepeat = uint64_t{1} << 40;

std::string exact(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

std::string exact(float v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

// Reads space-separated fields of one line.
class Fields {
 public:
  explicit Fields(std::string_view line) : rest_(line) {}
  std::optional<std::string_view> word() {
    if (rest_.empty()) return std::nullopt;
    const size_t sp = rest_.find(' ');
    const std::string_view w = rest_.substr(0, sp);
    rest_ = sp == std::string_view::npos ? std::string_view() : rest_.substr(sp + 1);
    if (w.empty()) return std::nullopt;
    return w;
  }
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
    const std::string s(*w);
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
  }
  bool real(float& out) {
    double d = 0;
    if (!real(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
      return false;
    out = static_cast<float>(d);
    return true;
  }
  bool done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

std::optional<ReplayFrame> parseFrame(std::string_view line) {
  Fields f(line);
  ReplayFrame r;
  int mouse = 0, touches = 0, clicks = 0;
  if (f.word() != std::string_view("f") || !f.real(r.seconds) || r.seconds < 0 ||
      !f.integer(r.input.screenWidth, 0, kMaxScreen) ||
      !f.integer(r.input.screenHeight, 0, kMaxScreen) || !f.integer(mouse, 0, 1) ||
      !f.integer(touches, 0, kMaxTouches))
    return std::nullopt;
  r.input.mouseButtonPressed = mouse == 1;
  for (int i = 0; i < touches; ++i) {
    engine::Touch t;
    int phase = 0;
    if (!f.integer(t.fingerId, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()) ||
        !f.integer(phase, 0, 4) || !f.real(t.position.x) || !f.real(t.position.y))
      return std::nullopt;
    t.phase = static_cast<engine::TouchPhase>(phase);
    r.input.touches.push_back(t);
  }
  if (!f.integer(clicks, 0, kMaxClicks)) return std::nullopt;
  for (int i = 0; i < clicks; ++i) {
    engine::Vec2 c;
    if (!f.real(c.x) || !f.real(c.y)) return std::nullopt;
    r.input.clicks.push_back(c);
  }
  if (!f.done()) return std::nullopt;
  return r;
}

}  // namespace

std::string replayHeaderText(const ReplayHeader& h) {
  std::string s = std::string(kMagic) + "\n";
  s += "version " + h.gameVersion + "\n";
  s += "seed " + std::to_string(h.seed) + "\n";
  s += "data " + h.dataDigest + "\n";
  s += "level " + (h.startLevel ? std::to_string(*h.startLevel) : std::string("none")) + "\n";
  return s;
}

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

std::variant<Replay, std::string> parseReplay(std::string_view text) {
  Replay r;
  size_t lineNo = 0;
  auto fail = [&](const std::string& what) {
    return "replay line " + std::to_string(lineNo) + ": " + what;
  };
  enum { magic, version, seed, data, level, frames } expect = magic;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    if (nl == std::string_view::npos) break;  // cut off by a crash: the partial line is dropped
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl + 1);
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Fields f(line);
    switch (expect) {
      case magic:
        if (line != kMagic) return "not a crowdhop replay, or one of another format";
        expect = version;
        break;
      case version: {
        if (f.word() != std::string_view("version")) return fail("expected the game version");
        const auto v = f.word();
        if (!v || !f.done()) return fail("expected the game version");
        r.header.gameVersion = std::string(*v);
        expect = seed;
        break;
      }
      case seed:
        if (f.word() != std::string_view("seed") ||
            !f.integer(r.header.seed, uint64_t{0}, std::numeric_limits<uint64_t>::max()) ||
            !f.done())
          return fail("expected the seed");
        expect = data;
        break;
      case data: {
        const auto key = f.word();
        const auto v = f.word();
        if (key != std::string_view("data") || !v || !f.done())
          return fail("expected the designer data digest");
        r.header.dataDigest = std::string(*v);
        expect = level;
        break;
      }
      case level: {
        if (f.word() != std::string_view("level")) return fail("expected the stored level");
        if (line == "level none") {
          r.header.startLevel.reset();
        } else {
          int32_t l = 0;
          if (!f.integer(l, std::numeric_limits<int32_t>::min(),
                         std::numeric_limits<int32_t>::max()) ||
              !f.done())
            return fail("expected the stored level");
          r.header.startLevel = l;
        }
        expect = frames;
        break;
      }
      case frames: {
        if (line == "end") return r;
        if (line.substr(0, 2) == "x ") {
          uint64_t n = 0;
          f.word();
          if (r.runs.empty() || !f.integer(n, uint64_t{1}, kMaxRepeat) || !f.done())
            return fail("a repeat needs a frame above it and a count from 1 to " +
                        std::to_string(kMaxRepeat));
          r.runs.back().count += n;
          break;
        }
        auto fr = parseFrame(line);
        if (!fr) return fail("not a frame: " + engine::cutForMessage(line, 80));
        r.runs.push_back(ReplayRun{std::move(*fr), 1});
        break;
      }
    }
  }
  if (expect != frames) return "the replay ends inside its header";
  return r;
}

std::variant<Replay, std::string> loadReplay(const std::string& path) {
  const engine::FileRead f = engine::readRegularFile(path, kReplayMaxBytes);
  if (f.status != engine::FileRead::Status::ok)
    return path + ": cannot read: " +
           (f.status == engine::FileRead::Status::error ||
                    f.status == engine::FileRead::Status::missing
                ? std::generic_category().message(f.error)
                : "it " + engine::describeFailure(f, kReplayMaxBytes));
  auto r = parseReplay(f.text);
  if (auto* e = std::get_if<std::string>(&r)) return path + ": " + *e;
  return r;
}

bool ReplayRecorder::open(const std::string& path, const ReplayHeader& header, std::string& error) {
  out_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (out_) out_ << replayHeaderText(header);
  if (!out_) {
    error = "cannot write the replay file " + path;
    return false;
  }
  return true;
}

void ReplayRecorder::attach(engine::Engine& engine) {
  engine.setFrameInputListener([this](const engine::InputFrame& in, double seconds) {
    std::string text = replayFrameText(ReplayFrame{seconds, in});
    if (text == last_) {
      ++repeats_;
      return;
    }
    flushRepeats();
    out_ << text;
    last_ = std::move(text);
  });
}

void ReplayRecorder::flushRepeats() {
  if (repeats_ > 0) out_ << "x " << repeats_ << "\n";
  repeats_ = 0;
}

bool ReplayRecorder::finish(engine::Engine& engine) {
  engine.setFrameInputListener(nullptr);
  flushRepeats();
  out_ << "end\n";
  out_.flush();
  return static_cast<bool>(out_);
}

uint64_t Replay::frameCount() const {
  uint64_t n = 0;
  for (const ReplayRun& r : runs) n += r.count;
  return n;
}

ReplayInput::ReplayInput(std::vector<ReplayRun> runs) : runs_(std::move(runs)) {
  skipEmptyRuns();
}

void ReplayInput::skipEmptyRuns() {
  while (run_ < runs_.size() && taken_ >= runs_[run_].count) {
    ++run_;
    taken_ = 0;
  }
}

engine::InputFrame ReplayInput::next(engine::Engine&, int, int) {
  if (exhausted()) return {};
  const ReplayFrame& f = runs_[run_].frame;
  lastSeconds_ = f.seconds;
  engine::InputFrame in = f.input;
  ++taken_;
  skipEmptyRuns();
  return in;
}

std::optional<double> ReplayInput::frameSeconds() const {
  return lastSeconds_;
}

}  // namespace crowdhop::app
