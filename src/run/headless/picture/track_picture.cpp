// The track picture's layout, and the runs read from a trace or a summary.
#include "run/headless/picture/track_picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/json_text.hpp"
#include "run/headless/picture/stroke_font.hpp"

namespace crowdhop::picture {
namespace {

// Lays out a level's track as a list of shapes and, in the second half, reads the run drawn over
// it from a trace or a summary. Both readers fill the same overlay, so the drawing code does not
// depend on where a run came from. One layout object maps world positions to pixels for the
// platforms, the path and the crowd's scale, which keeps them aligned. Shapes are added from back
// to front, so the order of the drawing calls decides what covers what.
constexpr float kScale = 10.0f;  // pixels per world unit
constexpr float kLeft = 56.0f;   // room for the crowd's scale
constexpr float kRight = 24.0f;
constexpr float kTitleBand = 42.0f;
constexpr float kXMin = -9.0f;  // the band across the track, world units
constexpr float kXMax = 9.0f;
constexpr float kCrowdPanel = 100.0f;

// Clamped before scaling, because a channel outside 0 to 1 would not fit a byte; 0.5 becomes 128.
Rgba rgba(engine::Color c) {
  auto byte = [](float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

Rgba darker(Rgba c, float f) {
  auto d = [f](uint8_t v) { return static_cast<uint8_t>(std::lround(v * f)); };
  return {d(c.r), d(c.g), d(c.b), c.a};
}

constexpr Rgba kInk{40, 48, 66, 255};
constexpr Rgba kGrey{120, 132, 150, 255};
constexpr Rgba kVoid{214, 234, 250, 255};
constexpr Rgba kPanel{244, 247, 251, 255};
constexpr Rgba kGrid{221, 227, 234, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kLoss{215, 38, 61, 255};

// Values from -1 to 1 give an empty text, for which labelPlatform draws no value. The minus sign
// comes from to_string.
std::string gateText(int32_t m) {
  if (m >= 2) return "X " + std::to_string(m);
  if (m <= -2) return std::to_string(m);
  return "";
}

std::string seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", s);
  return buf;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// How wide a text of `size` stands, near enough for both the SVG's font and the PNG's lettering.
float textWidth(const std::string& text, float size) {
  // One grid unit is 0.12 of the size, so capitals six units high stand 0.72 of it. "NEUTRAL" is
  // 37 units wide, 44.4 pixels at size 10.
  return strokeTextWidth(text) * size * 0.12f;
}

// World z runs to the right and world x downwards, from kXMin at the band's top. With the
// constants above, x = 0 lies at 42 + 90 = 132 and the band ends at 222. zMin must be set before
// px is used.
struct Layout {
  float zMin = 0.0f, zMax = 0.0f;
  float bandTop = kTitleBand;
  float px(float z) const { return kLeft + (z - zMin) * kScale; }
  float py(float x) const { return bandTop + (x - kXMin) * kScale; }
  float bandBottom() const { return py(kXMax); }
};

// A result not listed here gives an empty text, and the caption then starts with its next part.
const char* resultWords(const std::string& result) {
  if (result == "won") return "WON";
  if (result == "fell") return "THE LEADER FELL";
  if (result == "emptied") return "THE CROWD WAS GONE";
  if (result == "limit") return "NO RESULT IN TIME";
  if (result == "unfinished") return "UNFINISHED";
  return "";
}

// The finish colour wins over the multiplier. A platform without a multiplier counts as 1 and so
// is neutral, as is 0.
Rgba surface(const scenes::TrackPlatform& p, const scenes::Palette& palette) {
  const int32_t m = p.multiplier.value_or(1);
  return rgba(p.finish  ? palette.finish
              : m >= 2  ? palette.multiply
              : m <= -1 ? palette.subtract
                        : palette.neutral);
}

void drawPlatform(Picture& pic, const Layout& at, const scenes::TrackPlatform& p,
                  const scenes::Palette& palette) {
  const Rgba fill = surface(p, palette);
  Rect r;
  // The platform's x and z are its centre, while the rectangle starts at its top left corner; the
  // length runs across the picture and the width down it.
  r.x = at.px(p.z - p.length * 0.5f);
  r.y = at.py(p.x - p.width * 0.5f);
  r.width = p.length * kScale;
  r.height = p.width * kScale;
  r.fill = fill;
  r.stroke = darker(rgba(palette.base), 0.8f);
  r.strokeWidth = 2.0f;
  r.radius = 3.0f;
  pic.add(r);
}

// The gate's value on the platform, as the game writes it, and the start's and finish's names.
void labelPlatform(Picture& pic, const Layout& at, const scenes::TrackPlatform& p,
                   const scenes::Palette& palette, const char* name) {
  const int32_t m = p.multiplier.value_or(1);
  const Rgba fill = surface(p, palette);
  const float cx = at.px(p.z), cy = at.py(p.x);
  if (const std::string value = p.finish ? "" : gateText(m); !value.empty()) {
    Text t;
    t.x = cx;
    t.y = cy + 5.5f;
    t.text = value;
    t.size = 15.0f;
    t.fill = kWhite;
    t.anchor = Anchor::Middle;
    t.outline = darker(fill, 0.45f);
    t.outlineWidth = 1.6f;
    pic.add(t);
  }
  if (name) {
    Text t;
    t.x = cx;
    t.y = cy + 3.5f;
    t.text = name;
    t.size = p.finish ? 11.0f : 8.0f;
    t.fill = darker(fill, 0.42f);
    t.anchor = Anchor::Middle;
    pic.add(t);
  }
}

void drawRun(Picture& pic, const Layout& at, const RunOverlay& run,
             const scenes::Palette& palette) {
  const Rgba leader = rgba(palette.leader);
  if (!run.path.empty()) {
    Line path;
    for (const RunOverlay::PathPoint& p : run.path) path.points.push_back({at.px(p.z), at.py(p.x)});
    path.stroke = leader;
    path.width = 2.5f;
    pic.add(path);
  }
  // The landings come after the path so that their white discs cover the line.
  for (const RunOverlay::Landing& l : run.landings) {
    Circle c;
    c.cx = at.px(l.z);
    c.cy = at.py(l.x);
    c.r = 3.2f;
    c.fill = kWhite;
    c.stroke = darker(leader, 0.8f);
    c.strokeWidth = 1.8f;
    pic.add(c);
  }
  // A cross marks where a lost run ended. The path is checked because a summary or trace result
  // alone gives no point, and back() needs one.
  if ((run.result == "fell" || run.result == "emptied") && !run.path.empty()) {
    const RunOverlay::PathPoint end = run.path.back();
    const float x = at.px(end.z), y = at.py(end.x);
    pic.add(Line{{{x - 5, y - 5}, {x + 5, y + 5}}, kLoss, 3.0f});
    pic.add(Line{{{x - 5, y + 5}, {x + 5, y - 5}}, kLoss, 3.0f});
  }
}

// The crowd along the track on a scale of powers of ten, below the track.
void drawCrowd(Picture& pic, const Layout& at, const RunOverlay& run, float top,
               const scenes::Palette& palette) {
  const float left = at.px(at.zMin), right = at.px(at.zMax);
  Rect panel;
  panel.x = left;
  panel.y = top;
  panel.width = right - left;
  panel.height = kCrowdPanel;
  panel.fill = kPanel;
  panel.radius = 3.0f;
  pic.add(panel);
  // Starting at 1 keeps the logarithm defined when the crowd is empty or was 0 throughout.
  int64_t most = 1;
  for (const RunOverlay::CrowdStep& s : run.crowd) most = std::max(most, s.crowd);
  // The small subtraction keeps an exact power of ten from being rounded up to another decade:
  // 1000 gives 3, 1001 gives 4. At least one decade is kept because cy divides by this.
  const int decades =
      std::max(1, static_cast<int>(std::ceil(std::log10(static_cast<double>(most)) - 1e-9)));
  const float inner = kCrowdPanel - 16.0f;
  // Crowds of 1 or less sit on the bottom line, as 0 has no logarithm. Eight pixels stay free
  // above and below. With three decades, a crowd of 10 lies at top + 8 + 84 * 2/3 = top + 64.
  auto cy = [&](int64_t crowd) {
    const double d = crowd <= 1 ? 0.0 : std::log10(static_cast<double>(crowd));
    return top + 8.0f + inner * static_cast<float>(1.0 - d / decades);
  };
  for (int d = 0; d <= decades; ++d) {
    int64_t v = 1;
    for (int i = 0; i < d; ++i) v *= 10;
    const float y = cy(v);
    pic.add(Line{{{left, y}, {right, y}}, kGrid, 1.0f});
    Text t;
    t.x = left - 6.0f;
    t.y = y + 3.5f;
    t.text = std::to_string(v);
    t.size = 9.0f;
    t.fill = kGrey;
    t.anchor = Anchor::End;
    pic.add(t);
  }
  Text label;
  label.x = left + 6.0f;
  label.y = top + 14.0f;
  label.text = "CROWD";
  label.size = 9.0f;
  label.fill = kGrey;
  pic.add(label);
  // The panel and its scale are drawn even for a run without crowd steps; the code below needs at
  // least one.
  if (run.crowd.empty()) return;
  const Rgba crowd = rgba(palette.crowd);
  Line steps;
  const float endZ = run.path.empty() ? run.crowd.back().z : run.path.back().z;
  for (size_t i = 0; i < run.crowd.size(); ++i) {
    const RunOverlay::CrowdStep& s = run.crowd[i];
    // A step lasts until the next one begins, the last until the path's end. The max keeps that
    // last step from running backwards when the path ends before it.
    const float nextZ = i + 1 < run.crowd.size() ? run.crowd[i + 1].z : std::max(endZ, s.z);
    // Two points at the same height make the flat part; the next step starts at the same z, which
    // gives the upright between them.
    steps.points.push_back({at.px(s.z), cy(s.crowd)});
    steps.points.push_back({at.px(nextZ), cy(s.crowd)});
    // Only a change is numbered, so neither the starting crowd nor a landing that left the crowd
    // as it was gets a label.
    if (i > 0 && s.crowd != run.crowd[i - 1].crowd) {
      Text n;
      n.x = at.px(s.z) + 3.0f;
      n.y = cy(s.crowd) - 4.0f;
      n.text = std::to_string(s.crowd);
      n.size = 9.0f;
      n.fill = darker(crowd, 0.6f);
      pic.add(n);
    }
  }
  steps.stroke = crowd;
  steps.width = 2.0f;
  pic.add(steps);
}

// The entries follow one another from the left margin and do not wrap, so a longer text pushes the
// later ones right. The run's two entries appear only when there is a run.
void drawLegend(Picture& pic, float y, const scenes::Palette& palette, const RunOverlay* run) {
  struct Key {
    Rgba colour;
    std::string text;
    bool line;
  };
  std::vector<Key> keys = {{rgba(palette.multiply), "X N: MULTIPLIES THE CROWD", false},
                           {rgba(palette.subtract), "-N: TAKES N BALLS", false},
                           {rgba(palette.neutral), "NEUTRAL", false},
                           {rgba(palette.finish), "FINISH", false}};
  if (run) {
    keys.push_back({rgba(palette.leader), "THE LEADER'S PATH", true});
    keys.push_back({rgba(palette.crowd), "THE CROWD", true});
  }
  float x = kLeft;
  for (const Key& k : keys) {
    if (k.line) {
      pic.add(Line{{{x, y - 4.0f}, {x + 14.0f, y - 4.0f}}, k.colour, 3.0f});
    } else {
      Rect r;
      r.x = x;
      r.y = y - 10.0f;
      r.width = 14.0f;
      r.height = 12.0f;
      r.fill = k.colour;
      r.stroke = kGrey;
      r.strokeWidth = 1.0f;
      r.radius = 2.0f;
      pic.add(r);
    }
    Text t;
    t.x = x + 20.0f;
    t.y = y;
    t.text = k.text;
    t.size = 10.0f;
    t.fill = kInk;
    pic.add(t);
    // Room for the swatch, the text and a gap: "NEUTRAL" moves the next entry on by 20 + 44.4 + 26
    // = 90.4 pixels.
    x += 20.0f + textWidth(k.text, 10.0f) + 26.0f;
  }
}

}  // namespace

// `run` may be null; then the caption, path, crowd panel and source note are left out and the
// legend moves up.
Picture trackPicture(const std::vector<scenes::TrackEntry>& track, const scenes::Palette& palette,
                     int32_t level, uint64_t seed, const RunOverlay* run) {
  Layout at;
  at.zMin = 0.0f;
  at.zMax = 1.0f;
  if (!track.empty()) {
    // Half a platform's length reaches its edge, and 2 units more leave a margin. This relies on
    // the entries being in order along the track, as only the first and the last are looked at.
    at.zMin = track.front().listed.z - track.front().listed.length * 0.5f - 2.0f;
    at.zMax = track.back().listed.z + track.back().listed.length * 0.5f + 2.0f;
  }
  // The START entry is not counted as a row.
  const int rows = track.empty() ? 0 : static_cast<int>(track.size()) - 1;
  const float bandBottom = at.bandBottom();
  const float crowdTop = bandBottom + 30.0f;
  // With a run the legend's line is at 252 + 100 + 32 = 384, without one at 222 + 14 + 32 = 268.
  const float legendY = (run ? crowdTop + kCrowdPanel : bandBottom + 14.0f) + 32.0f;

  Picture pic;
  pic.width = static_cast<int>(std::ceil(at.px(at.zMax) + kRight));
  pic.height = static_cast<int>(std::ceil(legendY + 14.0f));
  pic.background = kWhite;
  const std::string title = "LEVEL " + std::to_string(level) + ",  SEED " + std::to_string(seed) +
                            ",  " + std::to_string(rows) + " ROWS";
  pic.title = "Track of level " + std::to_string(level) + ", seed " + std::to_string(seed);
  // The picture must hold its title and legend whatever the track's length.
  pic.width = std::max(pic.width, static_cast<int>(kLeft + 900.0f));

  Text heading;
  heading.x = kLeft;
  heading.y = 26.0f;
  heading.text = title;
  heading.size = 16.0f;
  heading.fill = kInk;
  pic.add(heading);
  if (run) {
    std::string caption = resultWords(run->result);
    // Puts the separator only between parts, so a caption without result words does not begin with
    // a comma.
    auto add = [&caption](const std::string& part) {
      caption += (caption.empty() ? "" : ",  ") + part;
    };
    add("PEAK CROWD " + std::to_string(run->peakCrowd));
    if (run->saved && run->result == "won") add(std::to_string(*run->saved) + " SAVED");
    if (run->countSeconds) add("COUNTED IN " + seconds(*run->countSeconds) + " SECONDS");
    Text t;
    t.x = static_cast<float>(pic.width) - kRight;
    t.y = 26.0f;
    t.text = caption;
    t.size = 12.0f;
    t.fill = kInk;
    t.anchor = Anchor::End;
    pic.add(t);
  }

  Rect band;
  band.x = at.px(at.zMin);
  band.y = at.py(kXMin);
  band.width = (at.zMax - at.zMin) * kScale;
  band.height = (kXMax - kXMin) * kScale;
  band.fill = kVoid;
  band.radius = 6.0f;
  pic.add(band);

  Text rowWord;
  rowWord.x = kLeft - 6.0f;
  rowWord.y = bandBottom + 15.0f;
  rowWord.text = "ROW";
  rowWord.size = 9.0f;
  rowWord.fill = kGrey;
  rowWord.anchor = Anchor::End;
  pic.add(rowWord);
  // All platforms go in before the run and all labels after it, which is why the track is walked
  // twice.
  for (const scenes::TrackEntry& e : track) {
    drawPlatform(pic, at, e.listed, palette);
    if (e.partner) drawPlatform(pic, at, *e.partner, palette);
    if (e.number > 0) {
      Text n;
      n.x = at.px(e.listed.z);
      n.y = bandBottom + 15.0f;
      n.text = std::to_string(e.number);
      n.size = 9.0f;
      n.fill = kGrey;
      n.anchor = Anchor::Middle;
      pic.add(n);
    }
  }
  // The run's path under the labels, so every value stays readable.
  if (run) drawRun(pic, at, *run, palette);
  for (const scenes::TrackEntry& e : track) {
    // The name goes to the listed platform alone; a partner gets only its value.
    const char* name = e.number == 0 ? "START" : e.listed.finish ? "FINISH" : nullptr;
    labelPlatform(pic, at, e.listed, palette, name);
    if (e.partner) labelPlatform(pic, at, *e.partner, palette, nullptr);
  }
  if (run) drawCrowd(pic, at, *run, crowdTop, palette);
  drawLegend(pic, legendY, palette, run);
  if (run && !run->source.empty()) {
    Text t;
    t.x = static_cast<float>(pic.width) - kRight;
    t.y = legendY;
    // The PNG's lettering shows capitals anyway; this makes the SVG's text the same.
    t.text = upper(run->source);
    t.size = 9.0f;
    t.fill = kGrey;
    t.anchor = Anchor::End;
    pic.add(t);
  }
  return pic;
}

namespace {

// Leaves `out` untouched when the key is absent or its value is not a number.
bool numberAt(const engine::Json& j, const char* key, double& out) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return false;
  out = it->get<double>();
  return true;
}

}  // namespace

// Reads frame by frame through three states: before the attempt, under way, and decided. `out` is
// cleared first and may be partly filled when this returns false, so use it only on true.
bool overlayFromTrace(const std::string& text, RunOverlay& out, std::string& error) {
  out = RunOverlay{};
  out.source = "the leader's path from the trace";
  std::istringstream in(text);
  std::string line;
  long long lineNo = 0;
  bool inAttempt = false, decided = false;
  int64_t lastCrowd = -1;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty()) continue;
    // With exceptions turned off, a malformed line comes back as a discarded value, which is
    // tested next.
    const engine::Json j = engine::Json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      error = "line " + std::to_string(lineNo) + " is not a line of JSON";
      return false;
    }
    // A line with an "event" key is never read as a frame, so a trace with events gives the same
    // path as one without.
    if (const auto ev = j.find("event"); ev != j.end()) {
      // The first attempt's summary, when the trace carries its events.
      if (*ev == "attempt" && j.value("attempt", 0) == 1) {
        out.result = j.value("result", std::string());
        if (const auto s = j.find("saved"); s != j.end() && s->is_number())
          out.saved = s->get<int64_t>();
        if (const auto c = j.find("countSeconds"); c != j.end() && c->is_number())
          out.countSeconds = c->get<double>();
      }
      continue;
    }
    const auto leader = j.find("leader");
    double crowdNumber = 0;
    if (leader == j.end() || !leader->is_array() || leader->size() != 3 ||
        !numberAt(j, "crowd", crowdNumber) || !j.contains("victory") || !j.contains("gameOver")) {
      error = "line " + std::to_string(lineNo) + " is not a line of a trace";
      return false;
    }
    const float x = (*leader)[0].is_number() ? (*leader)[0].get<float>() : 0.0f;
    const float y = (*leader)[1].is_number() ? (*leader)[1].get<float>() : 0.0f;
    const float z = (*leader)[2].is_number() ? (*leader)[2].get<float>() : 0.0f;
    const bool victory = j.value("victory", false), gameOver = j.value("gameOver", false);
    // Before the game scene the probe shows the leader at the origin.
    if (!inAttempt && x == 0.0f && y == 0.0f && z == 0.0f) continue;
    // Frames after the decision still raise the peak while either flag stays set; the first frame
    // with both cleared ends the reading.
    if (decided && !victory && !gameOver) break;  // the next attempt has begun
    inAttempt = true;
    const auto crowd = static_cast<int64_t>(crowdNumber);
    out.peakCrowd = std::max(out.peakCrowd, crowd);
    if (!decided) {
      // Height is not compared, so frames that differ only in y add no point.
      if (out.path.empty() || out.path.back().x != x || out.path.back().z != z)
        out.path.push_back({x, z});
      // lastCrowd starts at -1, so the first frame is recorded even with a crowd of 0.
      if (crowd != lastCrowd) {
        out.crowd.push_back({z, crowd});
        lastCrowd = crowd;
      }
    }
    // Tested after the frame is stored, so the deciding frame is the path's last point. A result
    // already taken from the attempt's event is kept; otherwise it is worked out from the flags,
    // where a game over with no crowd left is "emptied" and any other "fell".
    if (!decided && (victory || gameOver)) {
      decided = true;
      if (out.result.empty())
        out.result = victory && !gameOver ? "won" : crowd == 0 ? "emptied" : "fell";
    }
  }
  if (!inAttempt) {
    error = "it holds no frame of a game scene";
    return false;
  }
  return true;
}

// Takes the first line that matches level, seed and attempt 1. Lines before it must be valid
// summary lines too, even though they are skipped. On false `out` may be partly filled.
bool overlayFromSummary(const std::string& text, int32_t level, uint64_t seed,
                        const std::vector<scenes::TrackEntry>& track, RunOverlay& out,
                        std::string& error) {
  out = RunOverlay{};
  out.source = "the path through the gates landed on, from the summary";
  std::istringstream in(text);
  std::string line;
  long long lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty()) continue;
    const engine::Json j = engine::Json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("gates") || !j["gates"].is_array()) {
      error = "line " + std::to_string(lineNo) + " is not a line of a summary";
      return false;
    }
    if (j.value("level", 0) != level || j.value("seed", uint64_t{0}) != seed ||
        j.value("attempt", 0) != 1)
      continue;
    // Turns a gate's row number into its place along the track; a row the track does not have
    // gives nothing, and the caller then reports a mismatch.
    auto rowZ = [&track](int32_t row) -> std::optional<float> {
      for (const scenes::TrackEntry& e : track)
        if (e.number == row) return e.listed.z;
      return std::nullopt;
    };
    out.result = j.value("result", std::string());
    out.peakCrowd = j.value("peakCrowd", int64_t{0});
    if (const auto s = j.find("saved"); s != j.end() && s->is_number())
      out.saved = s->get<int64_t>();
    if (const auto c = j.find("countSeconds"); c != j.end() && c->is_number())
      out.countSeconds = c->get<double>();
    const float startZ = track.empty() ? 0.0f : track.front().listed.z;
    // The path is assumed to start in the middle of the track, at the first platform's centre.
    out.path.push_back({0.0f, startZ});
    for (const engine::Json& g : j["gates"]) {
      const std::optional<float> z = rowZ(g.value("row", -1));
      if (!z) {
        error = "its gates do not fit this track (is it the summary of level " +
                std::to_string(level) + ", seed " + std::to_string(seed) +
                " with the same designer file?)";
        return false;
      }
      const float x = g.value("x", 0.0f);
      const int64_t before = g.value("before", int64_t{0}), after = g.value("after", int64_t{0});
      // The first gate's `before` is the starting crowd: 10 before and 30 after give a step of 10
      // from the start and one of 30 from the gate. Without gates there are no steps.
      if (out.crowd.empty()) out.crowd.push_back({startZ, before});
      out.path.push_back({x, *z});
      out.landings.push_back({x, *z, before, after});
      out.crowd.push_back({*z, after});
    }
    // The path ends where the leader was when the attempt was decided: on the finish, where the
    // crowd ran out, or where it fell through.
    const auto end = j.find("leaderAtEnd");
    // The three numbers are x, y and z, and the height is not used. Without a usable position the
    // path ends at the last gate.
    if (end != j.end() && end->is_array() && end->size() == 3 && (*end)[0].is_number() &&
        (*end)[2].is_number())
      out.path.push_back({(*end)[0].get<float>(), (*end)[2].get<float>()});
    return true;
  }
  error = "it has no line of level " + std::to_string(level) + ", seed " + std::to_string(seed) +
          ", attempt 1";
  return false;
}

}  // namespace crowdhop::picture
