// Finding the assets folder from the program's location.
#include "app/asset_dir.hpp"

#include <system_error>

#include "engine/text_limit.hpp"

namespace crowdhop::app {

namespace fs = std::filesystem;

// Only builds paths and never looks at the disk. For /src/build/dev/crowdhop the first three are
// /src/build/dev/assets, /src/build/share/crowdhop/assets and /src/assets. Order matters, because
// findAssetDir takes the first match.
std::vector<fs::path> assetDirCandidates(const fs::path& exe, const fs::path& cwd) {
  std::vector<fs::path> dirs;
  if (!exe.empty()) {
    const fs::path bin = exe.parent_path();
    dirs.push_back(bin / "assets");
    dirs.push_back(bin.parent_path() / "share" / "crowdhop" / "assets");
    dirs.push_back(bin.parent_path().parent_path() / "assets");
  }
  if (!cwd.empty()) dirs.push_back(cwd / "assets");
  for (fs::path& d : dirs) d = d.lexically_normal();
  return dirs;
}

std::optional<fs::path> findAssetDir(const fs::path& exe, const fs::path& cwd, std::string& error) {
  const auto dirs = assetDirCandidates(exe, cwd);
  std::string tried;
  for (const fs::path& d : dirs) {
    std::error_code ec;
    // With `ec` passed, a missing or unreadable folder counts as a miss instead of throwing, so
    // the search goes on.
    if (fs::is_regular_file(d / "scene.toml", ec)) return d;
    tried += (tried.empty() ? "" : ", ") + engine::pathForMessage(d.string());
  }
  error = "cannot find the game's assets folder (no scene.toml in " +
          (tried.empty() ? std::string("any folder") : tried) + "); pass --scene-data FILE";
  return std::nullopt;
}

fs::path executablePath() {
  std::error_code ec;
  // Where this link cannot be read, the empty path leaves only the working folder's candidate.
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : p;
}

}  // namespace crowdhop::app
