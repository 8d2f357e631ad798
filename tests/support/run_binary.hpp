// Runs the built crowdhop program with arguments and collects what it printed and its exit code.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.hpp"

namespace crowdhop::testing {

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
  std::vector<std::string> outLines() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
};

inline std::string shellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs a program with no display, so it never opens a window in tests; `cwd` is the folder it
// starts in (the test's own when empty).
inline RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::string& env = "", const std::string& cwd = "") {
  const auto dir = freshTempDir("run");
  const auto outPath = dir / "out.txt";
  const auto errPath = dir / "err.txt";
  std::string cmd = cwd.empty() ? "" : "cd " + shellQuote(cwd) + " && ";
  // The player's own data folder is never touched: a run with no --data-dir of its own keeps its
  // progress in a folder of the run's (unless `env` names another).
  cmd += "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy XDG_DATA_HOME=" +
         shellQuote((dir / "data-home").string()) + " " + env + " " + shellQuote(program);
  for (const auto& a : args) cmd += " " + shellQuote(a);
  cmd += " >" + shellQuote(outPath.string()) + " 2>" + shellQuote(errPath.string()) + " </dev/null";
  RunResult r;
  const int status = std::system(cmd.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = readFile(outPath);
  r.err = readFile(errPath);
  std::filesystem::remove_all(dir);
  return r;
}

inline RunResult runCrowdhop(const std::vector<std::string>& args, const std::string& env = "",
                             const std::string& binary = CROWDHOP_BINARY) {
  return runProgram(binary, args, env);
}

}  // namespace crowdhop::testing
