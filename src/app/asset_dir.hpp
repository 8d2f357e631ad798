// Where the game's assets folder is when no --scene-data is given: found from the program's own
// location (and the working folder), so a built game that is copied or installed elsewhere still
// finds assets/scene.toml, and no source path is baked into the binary.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace crowdhop::app {

// The folders tried, in order, for a program at `exe` started in `cwd`: beside the program, an
// installed share/crowdhop beside its bin folder, the source tree of a build folder
// (build/<preset>/crowdhop), then the working folder. An empty `exe` leaves out the first three.
std::vector<std::filesystem::path> assetDirCandidates(const std::filesystem::path& exe,
                                                      const std::filesystem::path& cwd);

// The first candidate that holds a regular scene.toml; otherwise `error` gets one line naming
// the places looked in.
std::optional<std::filesystem::path> findAssetDir(const std::filesystem::path& exe,
                                                  const std::filesystem::path& cwd,
                                                  std::string& error);

// This program's own path, or empty when the system does not say.
std::filesystem::path executablePath();

}  // namespace crowdhop::app
