// Output files of the designer's tools.
#include "frontend/headless/output_file.hpp"

namespace crowdhop {

bool openOutputFile(const std::string& path, std::ofstream& file) {
  file.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  return static_cast<bool>(file);
}

}  // namespace crowdhop
