/*
 * Checks the ordered list of file paths that WindowModulePlaces builds for the window module from
 * the program's path, a directory relative to it and the install directory. Each case feeds the
 * three strings through one parameterised test, which compares the whole list, so a changed order,
 * a missing path or a repeated one fails.
 */
#include "platform/views/window_loader/module_places.h"

#include <gtest/gtest.h>

namespace murvex::testing {
namespace {

using Places = std::vector<std::string>;

struct PlacesCase {
  const char* name;
  // Only an absolute path adds places of its own; with "" or "murvex" just the installed place is
  // expected.
  std::string program;
  // Taken from the directory holding the program, with ".." resolved in the text:
  // "/opt/m/bin/murvex" and "../lib/murvex" give "/opt/m/lib/murvex".
  std::string from_program_dir;
  std::string installed_dir;
  // In order of preference; where two ways lead to the same path, as both do to
  // "/usr/lib/x86_64-linux-gnu/murvex" in the Installed case, it is listed once.
  Places places;
};

class WindowModulePlace : public ::testing::TestWithParam<PlacesCase> {};

TEST_P(WindowModulePlace, BesideTheProgramThenTheInstallsDirectory) {
  const PlacesCase& c = GetParam();
  EXPECT_EQ(WindowModulePlaces(c.program, c.from_program_dir, c.installed_dir), c.places);
}

// The name of each case becomes part of its test's name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowModulePlace,
    ::testing::Values(PlacesCase{"BuildTree",
                                 "/src/build/src/murvex",
                                 "../lib/x86_64-linux-gnu/murvex",
                                 "/usr/local/lib/x86_64-linux-gnu/murvex",
                                 {"/src/build/src/murvex-window.so",
                                  "/src/build/lib/x86_64-linux-gnu/murvex/murvex-window.so",
                                  "/usr/local/lib/x86_64-linux-gnu/murvex/murvex-window.so"}},
                      // The installed program finds the installed module once, by either way.
                      PlacesCase{"Installed",
                                 "/usr/bin/murvex",
                                 "../lib/x86_64-linux-gnu/murvex",
                                 "/usr/lib/x86_64-linux-gnu/murvex",
                                 {"/usr/bin/murvex-window.so",
                                  "/usr/lib/x86_64-linux-gnu/murvex/murvex-window.so"}},
                      PlacesCase{
                          "MovedInstall",
                          "/opt/m/bin/murvex",
                          "../lib/murvex",
                          "/usr/lib/murvex",
                          {"/opt/m/bin/murvex-window.so", "/opt/m/lib/murvex/murvex-window.so",
                           "/usr/lib/murvex/murvex-window.so"}},
                      // Without its own path the program still knows where it was installed.
                      PlacesCase{"ProgramUnknown",
                                 "",
                                 "../lib/murvex",
                                 "/usr/lib/murvex",
                                 {"/usr/lib/murvex/murvex-window.so"}},
                      PlacesCase{"RelativeProgramPathIsNotTrusted",
                                 "murvex",
                                 "../lib/murvex",
                                 "/usr/lib/murvex",
                                 {"/usr/lib/murvex/murvex-window.so"}}),
    [](const ::testing::TestParamInfo<PlacesCase>& info) { return info.param.name; });

}  // namespace
}  // namespace murvex::testing
