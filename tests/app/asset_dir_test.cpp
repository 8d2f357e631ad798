// Finding the assets folder from where the program lies, for a build, a copy and an install.
#include "app/asset_dir.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/cases.hpp"
#include "support/run_binary.hpp"

namespace crowdhop::app {
namespace {

using crowdhop::testing::CaseName;
using crowdhop::testing::PrintTo;

namespace fs = std::filesystem;
using testing::freshTempDir;
using testing::runProgram;

TEST(AssetDir, CandidatesInOrder) {
  const auto dirs = assetDirCandidates("/opt/game/bin/crowdhop", "/home/p");
  const std::vector<fs::path> want = {"/opt/game/bin/assets", "/opt/game/share/crowdhop/assets",
                                      "/opt/assets", "/home/p/assets"};
  EXPECT_EQ(dirs, want);
  EXPECT_EQ(assetDirCandidates("", "/home/p"), std::vector<fs::path>{"/home/p/assets"});
}

// Each layout puts scene.toml in one place; the first place that has it wins.
TEST(AssetDir, FindsTheFolderOfEachLayout) {
  struct Case {
    const char* name;
    const char* exe;        // relative to a fresh folder
    const char* sceneToml;  // relative to the same folder
  };
  const Case cases[] = {
      {"copied beside the program", "game/crowdhop", "game/assets/scene.toml"},
      {"installed under a prefix", "usr/bin/crowdhop", "usr/share/crowdhop/assets/scene.toml"},
      {"a build folder of the sources", "src/build/release/crowdhop", "src/assets/scene.toml"},
      {"the working folder", "elsewhere/crowdhop", "cwd/assets/scene.toml"},
  };
  for (const Case& c : cases) {
    const fs::path top = freshTempDir("assets");
    fs::create_directories((top / c.sceneToml).parent_path());
    std::ofstream(top / c.sceneToml) << "\n";
    std::string error;
    const auto found = findAssetDir(top / c.exe, top / "cwd", error);
    ASSERT_TRUE(found) << c.name << ": " << error;
    EXPECT_EQ(*found, (top / c.sceneToml).parent_path()) << c.name;
    fs::remove_all(top);
  }
}

TEST(AssetDir, AFolderNamedSceneTomlIsNotTheFile) {
  const fs::path top = freshTempDir("assets");
  fs::create_directories(top / "assets" / "scene.toml");
  std::string error;
  EXPECT_FALSE(findAssetDir(top / "crowdhop", top, error));
  EXPECT_NE(error.find((top / "assets").string()), std::string::npos) << error;
  fs::remove_all(top);
}

// The real program, copied out of the build: it plays with assets beside it, and without them
// says so in one line and exits with 2.
TEST(AssetDir, ACopiedProgramFindsItsAssetsOrSaysWhy) {
  const fs::path top = freshTempDir("copied");
  const fs::path exe = top / "game" / "crowdhop";
  fs::create_directories(exe.parent_path());
  fs::copy_file(CROWDHOP_BINARY, exe);
  const std::vector<std::string> args = {"--dump-track", "-", "--level", "2", "--seed", "9"};

  const auto missing = runProgram(exe.string(), args, "", top.string());
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
  EXPECT_NE(missing.err.find("assets"), std::string::npos) << missing.err;
  EXPECT_TRUE(missing.out.empty());

  fs::create_directories(exe.parent_path() / "assets");
  fs::copy_file(CROWDHOP_SOURCE_DIR "/assets/scene.toml", exe.parent_path() / "assets/scene.toml");
  const auto found = runProgram(exe.string(), args, "", top.string());
  EXPECT_EQ(found.exitCode, 0) << found.err;
  EXPECT_EQ(found.out, testing::runCrowdhop(args).out);
  EXPECT_FALSE(found.out.empty());
  fs::remove_all(top);
}

}  // namespace
}  // namespace crowdhop::app
