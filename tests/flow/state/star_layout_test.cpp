// The component folders meet only through the game state: no file of flow, motion, crowd or
// level includes a header of another of those folders, except flow/state. (The build keeps every
// other layer apart; these four share one library, so this test keeps them apart.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace crowdhop::flow_test {
namespace {

TEST(GameStateLayout, ComponentFoldersIncludeOnlyTheGameStateOfOneAnother) {
  const std::vector<std::string> folders = {"flow", "motion", "crowd", "level"};
  const std::filesystem::path src = std::filesystem::path(CROWDHOP_SOURCE_DIR) / "src";
  const std::regex include(R"(^\s*#\s*include\s*"([a-z_]+)/([^"]+)\")");
  int files = 0;
  for (const std::string& own : folders) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src / own)) {
      if (!entry.is_regular_file()) continue;
      ++files;
      std::ifstream in(entry.path());
      int lineNo = 0;
      for (std::string line; std::getline(in, line);) {
        ++lineNo;
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        const std::string folder = m[1];
        const std::string rest = m[2];
        const bool component = std::find(folders.begin(), folders.end(), folder) != folders.end();
        if (!component || folder == own || (folder == "flow" && rest.rfind("state/", 0) == 0))
          continue;
        ADD_FAILURE() << entry.path().lexically_relative(src).string() << ":" << lineNo
                      << " includes " << folder << "/" << rest
                      << ": another component folder's header (use flow/state/game_state.hpp)";
      }
    }
  }
  EXPECT_GT(files, 20) << "the component folders were not found under " << src;
}

}  // namespace
}  // namespace crowdhop::flow_test
