/*
 * Builds the ordered list of paths to try from text alone, without looking at the disk.
 */
#include "platform/views/window_loader/module_places.h"

#include <algorithm>
#include <filesystem>

#include "platform/seams/window_module.h"

namespace murvex {

std::vector<std::string> WindowModulePlaces(const std::string& program_path,
                                            const std::string& from_program_dir,
                                            const std::string& installed_dir) {
  namespace fs = std::filesystem;
  std::vector<std::string> places;
  auto add = [&](const fs::path& path) {
    const std::string text = path.lexically_normal().string();
    // Paths are compared after normalizing, so /a/bin/../lib and /a/lib count as one place, kept
    // at its earlier position.
    if (std::find(places.begin(), places.end(), text) == places.end()) places.push_back(text);
  };
  const fs::path program_dir = fs::path(program_path).parent_path();
  // A relative directory would depend on where the program was started, so it adds no place.
  if (!program_path.empty() && program_dir.is_absolute()) {
    add(program_dir / kWindowModuleFile);
    if (!from_program_dir.empty()) add(program_dir / from_program_dir / kWindowModuleFile);
  }
  if (!installed_dir.empty()) add(fs::path(installed_dir) / kWindowModuleFile);
  return places;
}

}  // namespace murvex
