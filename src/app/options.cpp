// Command line parsing: every value is checked, and a bad one is a one-line error.
#include "app/options.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "engine/text_limit.hpp"
#include "run/headless/bot_skill.hpp"

namespace crowdhop::app {
namespace {

// Every number of the command line is read through this: decimal digits as a person types
// them, with a fraction after one point where the option takes one. No sign, space, "0x" or
// exponent, which the library readers would otherwise take for some options and not others.
bool plainNumber(const std::string& s, bool fraction) {
  // A point needs a digit on each side, so ".5" and "5." are refused. The empty test comes first
  // because front() and back() need at least one character.
  if (s.empty() || s.front() == '.' || s.back() == '.') return false;
  bool point = false;
  for (char c : s) {
    // Only the first point passes here. A second one, or a point in a whole number, falls through
    // to the digit test and is refused there: "1.5" passes, "1.5.2" does not.
    if (c == '.' && fraction && !point) {
      point = true;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

// The type of `out` sets the upper bound, since from_chars reports a value that does not fit as an
// error: 2147483648 fails for the int32_t of --level but is fine for the uint64_t of --seed. Lower
// bounds such as 1 are left to the caller.
template <class T>
bool parseInteger(const std::string& s, T& out) {
  if (!plainNumber(s, false)) return false;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size();
}

// The shortest attempt limit: an attempt cannot reach a result in less than a second, so a
// smaller limit would only stop every run at once.
constexpr double kMinAttemptLimitSeconds = 1.0;

// The limit itself is accepted: "1" passes and "0.99" does not. A string of digits too large for a
// double comes back from strtod as infinity, which isfinite refuses.
bool parseSeconds(const std::string& s, double& out) {
  if (!plainNumber(s, true)) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(out) && out >= kMinAttemptLimitSeconds;
}

// A number from `low` to `high`, both included.
bool parseNumberIn(const std::string& s, double low, double high, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(out) && out >= low && out <= high;
}

// `suffix` must be given in lower case, because only the characters of `s` are folded: "run.PNG"
// matches ".png", but a suffix of ".PNG" would match nothing.
bool endsWithNoCase(const std::string& s, std::string_view suffix) {
  // Without this the unsigned subtraction below would wrap round and index outside a short string.
  if (s.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    const char c = s[s.size() - suffix.size() + i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != suffix[i]) return false;
  }
  return true;
}

}  // namespace

// `withWindow` picks the wording and leaves out --headless and --screenshot when there is no
// window. It changes the help only: parseOptions accepts the same options in both builds, and
// runApp reports a screenshot that cannot be taken.
std::string usageText(const std::string& program, bool withWindow) {
  std::string t = "usage: " + program + " [options]\n";
  t += withWindow
           ? "  (no options)            play in a window; without a display, watch the bot play\n"
           : "  (no options)            watch the bot play a level (this build has no window)\n";
  if (withWindow) t += "  --headless              no window and no sound, fixed 1/60 s frames\n";
  t += "  --autoplay              the bot plays\n"
       "  --attempts N            stop after the N-th attempt's result (default 1 with no\n"
       "                          window; a window plays on until closed unless N is given)\n"
       "  --seed S                seed of the track generator (default: from the clock)\n"
       "  --data-dir DIR          where progress and analytics are kept (default: the\n"
       "                          user's data folder; when the bot plays, nothing is kept\n"
       "                          and every run starts at level 1 unless DIR is given)\n"
       "  --scene-data FILE       designer values (default: assets/scene.toml beside the "
       "program,\n"
       "                          else in the working folder)\n";
  t += withWindow
           ? "  --trace FILE            one JSON line per frame with the game state (window too)\n"
           : "  --trace FILE            one JSON line per frame with the game state\n";
  t += "  --attempt-limit SECONDS give up on an attempt with no result after this (600; 1 or "
       "more)\n"
       "  --dump-track FILE --level L --seed S\n"
       "                          write the generated track as JSON ('-': standard output)\n"
       "  --record FILE           write the run as a replay (input and frame times)\n"
       "  --level L               start the run at level L, storing nothing\n"
       "  --summary FILE          one JSON line per attempt ('-': standard output, the log\n"
       "                          then goes to standard error)\n"
       "  --trace-events          add the attempt and gate events to the --trace file\n"
       "  --bot-skill NAME        how the bot plays: ";
  // The names come from the same call as the error message of --bot-skill, so the help and the
  // parser list the same skills.
  t += headless::botSkillNames();
  t += " (default\n"
       "                          perfect); --bot-reaction MS and --bot-aim-error UNITS\n"
       "                          set its reaction delay and aim error one by one\n"
       "  --track-picture FILE --level L --seed S [--trace RUN | --summary RUN]\n"
       "                          draw the track from above as FILE.svg or FILE.png; with a\n"
       "                          run's trace or summary (read, not written), its path\n"
       "                          and crowd\n";
  t += withWindow
           ? "  --replay FILE           play a recorded run back (headless or in the window)\n"
             "  --screenshot FILE [--frames N]\n"
             "                          run N frames (180) with the bot, save the picture as PNG\n"
             "                          (FILE.gif: a clip of the last three seconds)\n"
           : "  --replay FILE           play a recorded run back\n";
  t += "  --help, --version\n";
  return t;
}

// Works out a path and creates nothing. A variable that is set but empty counts as unset,
// otherwise the folder would land at the root as "/crowdhop". With HOME=/home/ann and no
// XDG_DATA_HOME the result is /home/ann/.local/share/crowdhop; with neither, it is relative to the
// working folder.
std::string defaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/crowdhop";
  if (const char* h = std::getenv("HOME"); h && *h)
    return std::string(h) + "/.local/share/crowdhop";
  return ".crowdhop";
}

// Works in two steps: the loop reads each argument and checks its value alone, then the checks
// after it refuse combinations, so the order of options on the command line does not matter there.
// The first problem found ends the parse. A repeated option keeps its last value, and --help does
// not stop the parse, so a bad option after it is still an error.
std::variant<Options, UsageError> parseOptions(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves `i` onto the value, so the loop's own step then passes over it. The next argument is
    // taken as it stands, even with a leading dash, which is how "-" for standard output gets
    // through. False means that the option was the last argument.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--attempts") {
      // Parsing straight into `o` is fine even for a refused value, since the error is returned
      // and `o` is dropped.
      if (!value(v) || !parseInteger(v, o.attempts) || o.attempts < 1)
        return UsageError{"--attempts takes a whole number of 1 or more"};
      // Keeps a typed "--attempts 1" apart from the default of 1: runApp ends a window run after N
      // results only when N was given.
      o.attemptsGiven = true;
    } else if (a == "--seed") {
      // Zero is a valid seed, so absence is shown by the empty optional and not by a special
      // number. Without a seed runApp takes one from the clock.
      uint64_t s = 0;
      if (!value(v) || !parseInteger(v, s))
        return UsageError{"--seed takes a whole number from 0 to 18446744073709551615"};
      o.seed = s;
    } else if (a == "--level") {
      int32_t l = 0;
      if (!value(v) || !parseInteger(v, l) || l < 1)
        return UsageError{"--level takes a whole number of 1 or more"};
      o.level = l;
    } else if (a == "--frames") {
      if (!value(v) || !parseInteger(v, o.frames) || o.frames < 1)
        return UsageError{"--frames takes a whole number of 1 or more"};
      o.framesGiven = true;
    } else if (a == "--attempt-limit") {
      if (!value(v) || !parseSeconds(v, o.attemptLimitSeconds))
        return UsageError{"--attempt-limit takes a number of seconds of 1 or more"};
    } else if (a == "--data-dir") {
      // An empty folder has to be refused here, because runApp uses an empty data folder to mean
      // that a bot's run stores nothing.
      if (!value(v) || v.empty()) return UsageError{"--data-dir takes a folder"};
      o.dataDir = v;
    } else if (a == "--scene-data") {
      if (!value(v) || v.empty()) return UsageError{"--scene-data takes a file"};
      o.sceneData = v;
    } else if (a == "--trace") {
      // runApp hands on an empty trace path when no trace was asked for, so an empty name would
      // look the same as leaving the option out.
      if (!value(v) || v.empty()) return UsageError{"--trace takes a file"};
      o.tracePath = v;
    } else if (a == "--dump-track") {
      if (!value(v) || v.empty())
        return UsageError{"--dump-track takes a file, or - for standard output"};
      o.dumpTrack = v;
    } else if (a == "--record") {
      if (!value(v) || v.empty()) return UsageError{"--record takes a file"};
      o.recordPath = v;
    } else if (a == "--replay") {
      if (!value(v) || v.empty()) return UsageError{"--replay takes a file"};
      o.replayPath = v;
    } else if (a == "--summary") {
      if (!value(v) || v.empty())
        return UsageError{"--summary takes a file, or - for standard output"};
      o.summaryPath = v;
    } else if (a == "--trace-events") {
      o.traceEvents = true;
    } else if (a == "--track-picture") {
      if (!value(v) || !(endsWithNoCase(v, ".svg") || endsWithNoCase(v, ".png")))
        return UsageError{"--track-picture takes a file ending in .svg or .png"};
      o.trackPicture = v;
    } else if (a == "--bot-skill") {
      // Checking the name here means that botOf finds it again later and does not fall back to
      // "perfect" for a mistyped skill.
      if (!value(v) || !headless::findBotSkill(v))
        return UsageError{"--bot-skill takes one of: " + headless::botSkillNames()};
      o.botSkill = v;
    } else if (a == "--bot-reaction") {
      double ms = 0;
      if (!value(v) || !parseNumberIn(v, 0.0, 2000.0, ms))
        return UsageError{"--bot-reaction takes milliseconds from 0 to 2000"};
      o.botReactionMs = ms;
    } else if (a == "--bot-aim-error") {
      double units = 0;
      if (!value(v) || !parseNumberIn(v, 0.0, 10.0, units))
        return UsageError{"--bot-aim-error takes world units from 0 to 10 (a platform is 4 wide)"};
      o.botAimError = units;
    } else if (a == "--screenshot") {
      if (!value(v) || v.empty()) return UsageError{"--screenshot takes a file"};
      o.screenshot = v;
    } else {
      return UsageError{"unknown option: " + engine::cutForMessage(a) + " (see --help)"};
    }
  }
  // Both are required because dumpTrack in app.cpp dereferences the two optionals without testing
  // them; the clock seed is chosen only later, for runs.
  if (o.dumpTrack && (!o.level || !o.seed))
    return UsageError{"--dump-track needs --level L and --seed S"};
  // True when any one of the three is given; the checks below treat them as a group.
  const bool botSkillGiven = o.botSkill || o.botReactionMs || o.botAimError;
  if (o.trackPicture) {
    if (!o.level || !o.seed) return UsageError{"--track-picture needs --level L and --seed S"};
    if (o.dumpTrack || o.screenshot || o.recordPath || o.replayPath || o.autoplay ||
        o.attemptsGiven || o.dataDir || o.traceEvents || botSkillGiven)
      return UsageError{
          "--track-picture goes with --level, --seed, --scene-data and a run's --trace or "
          "--summary only"};
    if (o.tracePath && o.summaryPath)
      return UsageError{"--track-picture draws one run: give its --trace or its --summary"};
  }
  // A dump is exempt because there --level picks the track to write and no run starts. For a run,
  // runApp leaves the data folder unset once a level is given, so a named folder would be silently
  // ignored.
  if (o.level && o.dataDir && !o.dumpTrack && !o.trackPicture)
    return UsageError{
        "--level starts a run at that level and stores nothing; it does not go with --data-dir"};
  // Both may name standard output with "-", and runApp returns after a dump before any attempt
  // could be summarised.
  if (o.summaryPath && o.dumpTrack)
    return UsageError{"--summary goes with a run, not with --dump-track"};
  if (o.traceEvents && !o.tracePath) return UsageError{"--trace-events goes with --trace"};
  // A replay is let through so that the replay check below can answer with its fuller message.
  // Whether the bot plays a demo for want of a display is settled only in runApp, so the bot's run
  // has to be asked for by option here.
  if (botSkillGiven && !o.replayPath && (o.dumpTrack || !(o.autoplay || o.screenshot)))
    return UsageError{
        "--bot-skill, --bot-reaction and --bot-aim-error go with a run the bot plays "
        "(--autoplay or --screenshot)"};
  if (o.screenshot && o.headless) return UsageError{"--screenshot needs a window; drop --headless"};
  if (o.framesGiven && !o.screenshot)
    return UsageError{"--frames goes with --screenshot (the frames to run before the picture)"};
  if (o.screenshot && o.attemptsGiven)
    return UsageError{"--screenshot runs a number of frames (--frames N), not of attempts"};
  // runApp reads the seed and the starting level from the replay's header, so a value given here
  // would have no effect. --frames is not in the list because the earlier check already ties it to
  // --screenshot, which is. A new option that changes how a run is played belongs in this list.
  if (o.replayPath) {
    // The replay brings its own seed, input and starting level, and never touches progress.
    if (o.seed || o.autoplay || o.attemptsGiven || o.dataDir || o.recordPath || o.dumpTrack ||
        o.screenshot || o.level || botSkillGiven)
      return UsageError{
          "--replay takes its seed, input and level from the file; it goes with --headless, "
          "--trace, --trace-events, --summary, --scene-data and --attempt-limit only"};
  }
  // A dump returns before the recorder is opened, so no replay would be written. --level may go
  // with --record, since the starting level is stored in the replay's header.
  if (o.recordPath && (o.dumpTrack || o.screenshot))
    return UsageError{"--record goes with a run, not with --dump-track or --screenshot"};
  return o;
}

}  // namespace crowdhop::app
