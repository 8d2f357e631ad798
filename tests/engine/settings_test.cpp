// The settings store: values across runs, defaults, damaged files, folders that cannot be
// written, and crash-safe replacement of the file.
#include "engine/settings.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "support/cases.hpp"
#include "support/files.hpp"
#include "support/quiet_engine.hpp"

namespace crowdhop::engine {
namespace {

using crowdhop::testing::CaseName;
using crowdhop::testing::PrintTo;

namespace fs = std::filesystem;

using crowdhop::testing::quietLog;
using crowdhop::testing::readFile;
using crowdhop::testing::TempDir;
using crowdhop::testing::writeFile;

TEST(EngineSettings, ValuesWrittenByOneStoreAreReadByTheNext) {
  TempDir dir;
  const std::string file = (dir.path() / "settings.txt").string();
  Log log = quietLog();
  {
    Settings first(file, log);
    EXPECT_EQ(first.getInt("level", 1), 1);
    first.setInt("level", 7);
    first.setInt("negative", -2147483647 - 1);
    first.setInt("max", 2147483647);
    EXPECT_EQ(first.getInt("level", 1), 7);
  }
  Settings second(file, log);
  EXPECT_EQ(second.getInt("level", 1), 7);
  EXPECT_EQ(second.getInt("negative", 0), -2147483647 - 1);
  EXPECT_EQ(second.getInt("max", 0), 2147483647);
  EXPECT_EQ(second.getInt("missing", 13), 13);
  EXPECT_FALSE(second.hasKey("missing"));
  EXPECT_TRUE(log.warnings().empty());
}

TEST(EngineSettings, TheEnginesStoreLivesInItsDataFolder) {
  TempDir dir;
  for (int run = 0; run < 2; ++run) {
    EngineConfig config;
    config.quietLog = true;
    config.dataDir = (dir.path() / "data").string();
    Engine engine(std::move(config));
    EXPECT_EQ(engine.settings().getInt("level", 1), run == 0 ? 1 : 4);
    engine.settings().setInt("level", 4);
  }
  EXPECT_TRUE(fs::exists(dir.path() / "data" / "settings.txt"));
}

TEST(EngineSettings, WithoutADataFolderValuesStayInMemory) {
  EngineConfig config;
  config.quietLog = true;
  Engine engine(std::move(config));
  engine.log().capture(true);
  engine.settings().setInt("level", 3);
  EXPECT_EQ(engine.settings().getInt("level", 1), 3);
  EXPECT_TRUE(engine.settings().filePath().empty());
  EXPECT_TRUE(engine.log().warnings().empty());
}

struct DamageCase {
  const char* name;
  std::string contents;
};

class EngineSettingsDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(EngineSettingsDamage, GivesTheDefaultsAndExactlyOneWarning) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.txt";
  writeFile(file, GetParam().contents);
  Log log = quietLog();
  Settings settings(file.string(), log);
  EXPECT_EQ(settings.getInt("level", 1), 1);
  EXPECT_EQ(settings.getInt("other", -5), -5);
  EXPECT_EQ(log.warnings().size(), 1u);
  // The next write repairs the file.
  settings.setInt("level", 2);
  Settings again(file.string(), log);
  EXPECT_EQ(again.getInt("level", 1), 2);
  EXPECT_EQ(log.warnings().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, EngineSettingsDamage,
    ::testing::Values(
        DamageCase{"Empty", ""}, DamageCase{"Garbage", "level=5\n"},
        DamageCase{"Binary", std::string("\0\xff\x13\x37 level 9\n", 12)},
        DamageCase{"HeaderOnly", "crowdhop-settings 1\n"},
        DamageCase{"CutBeforeTheEnd", "crowdhop-settings 1\nlevel 5\n"},
        DamageCase{"CutInsideALine", "crowdhop-settings 1\nlevel 5\nlev"},
        DamageCase{"CutInsideTheEnd", "crowdhop-settings 1\nlevel 5\nen"},
        DamageCase{"NotANumber", "crowdhop-settings 1\nlevel five\nend\n"},
        DamageCase{"TrailingJunk", "crowdhop-settings 1\nlevel 5x\nend\n"},
        DamageCase{"NoValue", "crowdhop-settings 1\nlevel \nend\n"},
        DamageCase{"OutOfRange", "crowdhop-settings 1\nlevel 99999999999\nend\n"},
        DamageCase{"WrongHeader", "crowdhop-settings 3\nlevel 5\nend\n"},
        DamageCase{"NoChecksum", "crowdhop-settings 2\nlevel 5\nend\n"},
        DamageCase{"FlippedDigit", "crowdhop-settings 2\nlevel 47\nchecksum 44d1e550\nend\n"},
        DamageCase{"FlippedKey", "crowdhop-settings 2\nlevxl 57\nchecksum 44d1e550\nend\n"},
        DamageCase{"ChecksumNotLast", "crowdhop-settings 2\nchecksum 44d1e550\nlevel 57\nend\n"},
        DamageCase{"TooLarge", "crowdhop-settings 1\n" + std::string(70000, '#') + "\nend\n"}),
    CaseName());

// The stored level 57 in the current format, as the store writes it.
const std::string kLevel57 = "crowdhop-settings 2\nlevel 57\nchecksum 44d1e550\nend\n";

TEST(EngineSettings, WritesTheCurrentFormatWithAChecksum) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.txt";
  Log log = quietLog();
  {
    Settings s(file.string(), log);
    s.setInt("checksum", 1);  // the format's own words are no keys
    s.setInt("end", 1);
    s.setInt("level", 57);
  }
  EXPECT_EQ(readFile(file), kLevel57);
  EXPECT_EQ(log.warnings().size(), 2u);
}

struct ReadableCase {
  const char* name;
  std::string contents;
};

class EngineSettingsReadable : public ::testing::TestWithParam<ReadableCase> {};

// Line ends and marks that editors and other systems add are not damage.
TEST_P(EngineSettingsReadable, ReadsTheLevelWithoutAWarning) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.txt";
  writeFile(file, GetParam().contents);
  Log log = quietLog();
  Settings settings(file.string(), log);
  EXPECT_EQ(settings.getInt("level", 1), 57);
  EXPECT_TRUE(settings.readStoredFile());
  EXPECT_TRUE(log.warnings().empty()) << log.warnings()[0];
  EXPECT_FALSE(fs::exists(dir.path() / "settings.txt.damaged"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, EngineSettingsReadable,
    ::testing::Values(
        ReadableCase{"FirstFormat", "crowdhop-settings 1\nlevel 57\nend\n"},
        ReadableCase{"FirstFormatCrLf", "crowdhop-settings 1\r\nlevel 57\r\nend\r\n"},
        ReadableCase{"FirstFormatBom",
                     "\xEF\xBB\xBF"
                     "crowdhop-settings 1\nlevel 57\nend\n"},
        ReadableCase{"NoNewlineAfterEnd", "crowdhop-settings 1\nlevel 57\nend"},
        ReadableCase{"CurrentFormat", kLevel57},
        ReadableCase{"CurrentFormatCrLf",
                     "crowdhop-settings 2\r\nlevel 57\r\nchecksum 44d1e550\r\nend\r\n"},
        ReadableCase{"CurrentFormatBom", "\xEF\xBB\xBF" + kLevel57},
        // Another tool may write the checksum's hex digits in capitals.
        ReadableCase{"ChecksumInCapitals",
                     "crowdhop-settings 2\nlevel 57\nchecksum 44D1E550\nend\n"},
        // An old file's "checksum" key could not be written back in the current format: it is
        // left out instead of making the next file unreadable.
        ReadableCase{"FirstFormatChecksumKey", "crowdhop-settings 1\nchecksum 5\nlevel 57\nend\n"}),
    CaseName());

// A file that cannot be read is moved beside the store before anything writes a new one, and
// the one warning says where it went.
TEST_P(EngineSettingsDamage, IsKeptBesideTheStoreBeforeANewOneIsWritten) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.txt";
  const fs::path kept = dir.path() / "settings.txt.damaged";
  writeFile(file, GetParam().contents);
  Log log = quietLog();
  {
    Settings settings(file.string(), log);
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find(kept.string()), std::string::npos) << log.warnings()[0];
    settings.setInt("level", 2);
  }
  EXPECT_EQ(readFile(kept), GetParam().contents);
  // A second damaged file does not replace the first copy.
  writeFile(file, GetParam().contents + "x");
  Settings again(file.string(), log);
  EXPECT_EQ(readFile(kept), GetParam().contents);
  EXPECT_EQ(readFile(dir.path() / "settings.txt.damaged-2"), GetParam().contents + "x");
}

TEST(EngineSettings, AFileThatCannotBeKeptAsideIsNeverOverwritten) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.txt";
  writeFile(file, "crowdhop-settings 1\nlevel 57\n");
  // Every name for a kept copy is taken by earlier damage.
  writeFile(dir.path() / "settings.txt.damaged", "old");
  for (int n = 2; n < 100; ++n)
    writeFile(dir.path() / ("settings.txt.damaged-" + std::to_string(n)), "old");
  Log log = quietLog();
  Settings settings(file.string(), log);
  settings.setInt("level", 2);
  EXPECT_EQ(settings.getInt("level", 1), 2);
  EXPECT_EQ(readFile(file), "crowdhop-settings 1\nlevel 57\n");
  ASSERT_EQ(log.warnings().size(), 2u);
  EXPECT_NE(log.warnings()[0].find("stays as it is"), std::string::npos) << log.warnings()[0];
}

TEST(EngineSettings, PipesAndFoldersAreRefusedAtOnceAndNotMoved) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "fifo" : "folder");
    TempDir dir;
    const fs::path file = dir.path() / "settings.txt";
    if (fifo) {
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    } else {
      fs::create_directories(file);
    }
    Log log = quietLog();
    Settings settings(file.string(), log);  // a FIFO with no writer would block a plain open
    EXPECT_EQ(settings.getInt("level", 1), 1);
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find(fifo ? "not a regular file" : "is a folder"),
              std::string::npos)
        << log.warnings()[0];
    EXPECT_EQ(log.warnings()[0].find("damaged"), std::string::npos) << log.warnings()[0];
    EXPECT_FALSE(fs::exists(dir.path() / "settings.txt.damaged"));
  }
}

TEST(EngineSettings, ASecondCopyOnTheSameFolderReadsButNeverWrites) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.txt";
  Log log = quietLog();
  Settings first(file.string(), log);
  first.setInt("level", 9);
  Log secondLog = quietLog();
  Settings second(file.string(), secondLog);
  EXPECT_EQ(second.getInt("level", 1), 9);
  second.setInt("level", 3);
  second.setInt("level", 4);
  EXPECT_EQ(second.getInt("level", 1), 4);  // this run plays on with it in memory
  ASSERT_EQ(secondLog.warnings().size(), 1u);
  EXPECT_NE(secondLog.warnings()[0].find("another copy"), std::string::npos);
  first.setInt("level", 10);
  EXPECT_EQ(Settings(file.string(), secondLog).getInt("level", 1), 10);
  EXPECT_TRUE(log.warnings().empty());
}

// A second copy of the game says so as it starts, and writes nothing into the folder: neither
// progress nor analytics events nor a temporary file.
TEST(EngineSettings, ASecondEngineOnALockedFolderSaysSoAtStartAndWritesNothing) {
  TempDir dir;
  Log log = quietLog();
  Settings first((dir.path() / "settings.txt").string(), log);
  first.setInt("level", 9);
  EngineConfig config;
  config.quietLog = true;
  config.dataDir = dir.path().string();
  Engine engine(std::move(config));
  // The warning went out while the engine was made, before anything could capture it.
  EXPECT_EQ(engine.settings().getInt("level", 1), 9);
  EXPECT_TRUE(engine.settings().lockedOut());
  engine.log().capture(true);
  engine.analytics().gameStarted("9");
  engine.analytics().gameFinished(true, 3.0f, "9");
  engine.settings().setInt("level", 10);
  EXPECT_TRUE(engine.log().warnings().empty()) << engine.log().warnings()[0];
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"settings.txt"});
  EXPECT_EQ(Settings((dir.path() / "settings.txt").string(), log).getInt("level", 1), 9);
}

TEST(EngineSettings, TheLockedOutReportComesOnce) {
  TempDir dir;
  Log log = quietLog();
  Settings first((dir.path() / "settings.txt").string(), log);
  first.setInt("level", 2);
  Log secondLog = quietLog();
  Settings second((dir.path() / "settings.txt").string(), secondLog);
  second.reportLockedOut();
  second.reportLockedOut();
  second.setInt("level", 3);
  ASSERT_EQ(secondLog.warnings().size(), 1u);
  EXPECT_NE(secondLog.warnings()[0].find("plays on without writing anything there"),
            std::string::npos)
      << secondLog.warnings()[0];
}

// A symbolic link in the store's place was made on purpose: the file behind it is replaced and
// the link stays.
TEST(EngineSettings, ALinkInTheStoresPlaceIsKeptAndItsFileReplaced) {
  TempDir dir;
  fs::create_directories(dir.path() / "elsewhere");
  const fs::path target = dir.path() / "elsewhere" / "progress.txt";
  writeFile(target, kLevel57);
  const fs::path link = dir.path() / "data" / "settings.txt";
  fs::create_directories(link.parent_path());
  fs::create_symlink("../elsewhere/progress.txt", link);
  Log log = quietLog();
  {
    Settings settings(link.string(), log);
    EXPECT_EQ(settings.getInt("level", 1), 57);
    settings.setInt("level", 58);
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Settings(target.string(), log).getInt("level", 1), 58);
  EXPECT_EQ(Settings(link.string(), log).getInt("level", 1), 58);
  EXPECT_TRUE(log.warnings().empty()) << log.warnings()[0];
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(target.parent_path())) ++entries;
  EXPECT_EQ(entries, 1);  // no temporary left beside the file
}

// A loop of links cannot be read: like any unreadable file it is kept aside, as it is, and the
// store starts afresh.
TEST(EngineSettings, ALoopOfLinksIsKeptAsideAndPlayGoesOn) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.txt";
  fs::create_symlink("loop", file);
  fs::create_symlink("settings.txt", dir.path() / "loop");
  Log log = quietLog();
  Settings settings(file.string(), log);
  settings.setInt("level", 3);
  EXPECT_EQ(settings.getInt("level", 1), 3);
  ASSERT_EQ(log.warnings().size(), 1u);
  EXPECT_NE(log.warnings()[0].find("kept it as"), std::string::npos) << log.warnings()[0];
  EXPECT_TRUE(fs::is_symlink(dir.path() / "settings.txt.damaged"));
  EXPECT_EQ(Settings(file.string(), log).getInt("level", 1), 3);
}

// After the rename the next start reads the new file whatever the folder sync said, so the one
// warning says the progress is stored.
TEST(EngineSettings, AFolderSyncThatFailsSaysWhatIsTrue) {
  if (::geteuid() == 0) GTEST_SKIP() << "root opens a folder it may not read";
  TempDir dir;
  const fs::path folder = dir.path() / "data";
  fs::create_directories(folder);
  // Files can be made in it, but it cannot be opened to be synced.
  fs::permissions(folder, fs::perms::owner_write | fs::perms::owner_exec);
  Log log = quietLog();
  {
    Settings settings((folder / "settings.txt").string(), log);
    settings.setInt("level", 4);
    settings.setInt("level", 5);
  }
  fs::permissions(folder, fs::perms::owner_all);
  ASSERT_EQ(log.warnings().size(), 1u);
  EXPECT_NE(log.warnings()[0].find("stored"), std::string::npos) << log.warnings()[0];
  EXPECT_EQ(log.warnings()[0].find("only for this run"), std::string::npos) << log.warnings()[0];
  EXPECT_EQ(Settings((folder / "settings.txt").string(), log).getInt("level", 1), 5);
}

TEST(EngineSettings, TheLockIsFreedWithTheStore) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.txt";
  Log log = quietLog();
  { Settings(file.string(), log).setInt("level", 5); }
  Settings next(file.string(), log);
  next.setInt("level", 6);
  EXPECT_EQ(Settings(file.string(), log).getInt("level", 1), 6);
  EXPECT_TRUE(log.warnings().empty());
}

TEST(EngineSettings, AFolderThatCannotBeWrittenIsReportedOnceAndPlayGoesOn) {
  TempDir dir;
  // A regular file where the folder should be: no user, not even root, can write beneath it.
  writeFile(dir.path() / "blocked", "not a folder");
  const std::string file = (dir.path() / "blocked" / "settings.txt").string();
  Log log = quietLog();
  Settings settings(file, log);
  EXPECT_TRUE(log.warnings().empty());  // nothing stored yet is not a fault
  settings.setInt("level", 5);
  settings.setInt("level", 6);
  EXPECT_EQ(settings.getInt("level", 1), 6);
  ASSERT_EQ(log.warnings().size(), 1u);
  EXPECT_NE(log.warnings()[0].find("cannot write"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() / "blocked.tmp"));
}

TEST(EngineSettings, AnEngineWithAnUnusableDataFolderStillPlays) {
  TempDir dir;
  writeFile(dir.path() / "blocked", "not a folder");
  EngineConfig config;
  config.quietLog = true;
  config.dataDir = (dir.path() / "blocked" / "data").string();
  Engine engine(std::move(config));
  engine.log().capture(true);
  engine.settings().setInt("level", 2);
  EXPECT_EQ(engine.settings().getInt("level", 1), 2);
  EXPECT_EQ(engine.log().warnings().size(), 1u);
  engine.analytics().gameStarted("2");
  EXPECT_EQ(engine.log().warnings().size(), 2u);
}

TEST(EngineSettings, TheFileIsReplacedThroughATemporaryFile) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.txt";
  Log log = quietLog();
  Settings settings(file.string(), log);
  settings.setInt("level", 1);
  const std::string before = readFile(file);
  // A second name for the current file: a rewrite in place would change what it shows, a
  // replacement leaves it with the old contents.
  fs::create_hard_link(file, dir.path() / "old-settings.txt");
  settings.setInt("level", 2);
  EXPECT_EQ(readFile(dir.path() / "old-settings.txt"), before);
  EXPECT_NE(readFile(file), before);
  EXPECT_FALSE(fs::exists(dir.path() / "settings.txt.tmp"));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 2);
  EXPECT_TRUE(log.warnings().empty());
}

TEST(EngineSettings, ALeftoverTemporaryFromACrashIsHarmless) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.txt";
  writeFile(dir.path() / "settings.txt.tmp", "crowdhop-settings 1\nlevel 9");
  writeFile(dir.path() / "settings.txt.tmp.a1b2c3", "crowdhop-settings 2\nlevel 9");
  Log log = quietLog();
  Settings settings(file.string(), log);
  EXPECT_EQ(settings.getInt("level", 1), 1);
  settings.setInt("level", 3);
  EXPECT_FALSE(fs::exists(dir.path() / "settings.txt.tmp"));
  EXPECT_FALSE(fs::exists(dir.path() / "settings.txt.tmp.a1b2c3"));
  EXPECT_EQ(Settings(file.string(), log).getInt("level", 1), 3);
  EXPECT_TRUE(log.warnings().empty());
}

TEST(EngineSettings, AFileThatCannotBeReplacedLeavesNoTemporary) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.txt";
  fs::create_directories(file / "inside");  // a folder in the file's place
  Log log = quietLog();
  Settings settings(file.string(), log);
  const size_t warningsAfterLoad = log.warnings().size();
  EXPECT_LE(warningsAfterLoad, 1u);
  settings.setInt("level", 4);
  EXPECT_EQ(settings.getInt("level", 1), 4);
  EXPECT_EQ(log.warnings().size(), warningsAfterLoad + 1);
  EXPECT_FALSE(fs::exists(dir.path() / "settings.txt.tmp"));
}

TEST(EngineSettings, KeysWithSpacesAreRefused) {
  TempDir dir;
  const std::string file = (dir.path() / "settings.txt").string();
  Log log = quietLog();
  Settings settings(file, log);
  settings.setInt("two words", 1);
  settings.setInt("", 1);
  settings.setInt("good", 8);
  EXPECT_EQ(log.warnings().size(), 2u);
  EXPECT_EQ(Settings(file, log).getInt("good", 0), 8);
  EXPECT_EQ(log.warnings().size(), 2u);  // the file stayed readable
}

}  // namespace
}  // namespace crowdhop::engine
