// Where the program looks for its window module.
#pragma once

#include <string>
#include <vector>

namespace murvex {

// The paths to try, in order, for the program at `program_path`: beside the program (the build
// tree), then the install's module directory reached from the program's own directory (an install
// moved to another prefix), then the directory it was configured to be installed in. No path
// appears twice.
std::vector<std::string> WindowModulePlaces(const std::string& program_path,
                                            const std::string& from_program_dir,
                                            const std::string& installed_dir);

}  // namespace murvex
