// The window's runs write the summary and the trace's events too (offscreen, with the bot): one
// line for the attempt --attempts asked for, and the same line among the trace's events.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/app.hpp"
#include "app/options.hpp"
#include "frontend/sdl/offscreen_window.hpp"
#include "frontend/sdl/sdl_frontend.hpp"
#include "support/files.hpp"

namespace crowdhop::sdl {
namespace {

// A missing file gives an empty list, which the caller's size check catches. A blank or malformed
// line makes parse() throw, which fails the test.
std::vector<nlohmann::json> jsonLines(const std::filesystem::path& path) {
  std::vector<nlohmann::json> out;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
  return out;
}

TEST(WindowSummary, TheWindowsRunWritesItsAttempts) {
  // The drivers must be chosen before SDL starts its video and audio, so this comes ahead of
  // anything that opens the window. The last argument replaces a value already set in the
  // environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const testing::TempDir temp;
  const std::filesystem::path& dir = temp.path();
  const app::WindowFrontend window = offscreenWindow();
  auto parsed = app::parseOptions({"--autoplay", "--attempts", "1", "--seed", "7", "--bot-skill",
                                   "expert", "--summary", (dir / "summary.jsonl").string(),
                                   "--trace", (dir / "trace.jsonl").string(), "--trace-events"});
  ASSERT_TRUE(std::holds_alternative<app::Options>(parsed));
  std::ostringstream out, err;
  ASSERT_EQ(app::runApp(std::get<app::Options>(parsed), &window, out, err), 0) << err.str();

  const std::vector<nlohmann::json> summary = jsonLines(dir / "summary.jsonl");
  ASSERT_EQ(summary.size(), 1u);
  const nlohmann::json& a = summary[0];
  EXPECT_EQ(a["level"], 1);
  EXPECT_EQ(a["seed"], 7);
  EXPECT_EQ(a["bot"]["skill"], "expert");
  // The test doesn't fix how the attempt ends, only that the summary agrees with the game's log:
  // "won" goes with a logged finish, and the other two results with none.
  const std::string result = a["result"];
  EXPECT_TRUE(result == "won" || result == "fell" || result == "emptied") << result;
  EXPECT_EQ(result == "won", out.str().find("log finish True") != std::string::npos);
  EXPECT_FALSE(a["gates"].empty());
  bool inTrace = false;
  // Each line is taken by value so that its "event" key can be removed. What remains must equal
  // the summary's object, and key order plays no part in that comparison.
  for (nlohmann::json line : jsonLines(dir / "trace.jsonl")) {
    if (line.value("event", "") != "attempt") continue;
    line.erase("event");
    inTrace = line == a;
  }
  EXPECT_TRUE(inTrace);
}

}  // namespace
}  // namespace crowdhop::sdl
