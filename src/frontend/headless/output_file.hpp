// Opening a file that a run or a tool writes (a summary, a picture): every output of the designer's
// tools is opened here, alike, truncating what was there.
#pragma once

#include <fstream>
#include <string>

namespace crowdhop {

// False when the file cannot be opened for writing.
bool openOutputFile(const std::string& path, std::ofstream& file);

}  // namespace crowdhop
