// The window's libraries are loaded only by a run that opens a window: the dynamic loader's own
// account (LD_DEBUG=files) of what the built program loads, run by run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/desktop_test.h"
#include "support/piped_process.h"
#include "support/pty_process.h"

namespace murvex::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr seconds kPatience{10};

// The files the loader reports loading, one line each.
bool Loaded(const std::string& loader_account, const std::string& name) {
  // The loader writes a library asked for by bare name as "file=libc.so.6 [0]", which the first
  // search finds. One opened by path, such as "file=/opt/murvex-window.so [0]", has the directory
  // between "file=" and the name, so only the second search finds it.
  return loader_account.find("file=" + name) != std::string::npos ||
         loader_account.find("/" + name + " [") != std::string::npos;
}

struct ScriptedRunCase {
  const char* name;
  std::vector<std::string> arguments;
};

class WithoutWindow : public ::testing::TestWithParam<ScriptedRunCase> {};

TEST_P(WithoutWindow, LoadsNoDesktopLibrary) {
  // env puts the leading assignment into the program's environment; the loader then writes its
  // account to standard error, which is why the checks read run.errors.
  std::vector<std::string> arguments = {"LD_DEBUG=files", MURVEX_BINARY};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  PipedResult run = RunPiped(arguments, {}, kPatience, "/usr/bin/env");
  ASSERT_TRUE(run.status.has_value());
  // Every dynamically linked run loads libc, so finding it proves that there is an account to
  // search. Without this, an empty one would pass the three checks below.
  ASSERT_TRUE(Loaded(run.errors, "libc.so.6")) << "no account from the loader:\n" << run.errors;
  EXPECT_FALSE(Loaded(run.errors, "murvex-window.so")) << run.errors;
  EXPECT_FALSE(Loaded(run.errors, "libSDL2-2.0.so.0")) << run.errors;
  EXPECT_FALSE(Loaded(run.errors, "libX11.so.6")) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(Runs, WithoutWindow,
                         ::testing::Values(ScriptedRunCase{"Help", {"--help"}},
                                           ScriptedRunCase{"Drives", {"--drives"}},
                                           ScriptedRunCase{"NoDisplay", {"--display=none"}},
                                           ScriptedRunCase{"AutoWithoutDesktop", {}}),
                         [](const ::testing::TestParamInfo<ScriptedRunCase>& info) {
                           // The name ends the test's full name, as in
                           // Runs/WithoutWindow.LoadsNoDesktopLibrary/Help, so it must be unique
                           // in the list and hold only letters, digits and underscores.
                           return info.param.name;
                         });

TEST(WindowModuleRun, ATerminalRunLoadsNoDesktopLibrary) {
  PtyOptions options;
  options.arguments = {"--display=terminal"};
  options.environment["LD_DEBUG"] = "files";
  // Keeps the loader's lines out of the screen that is searched for the chart's text, and leaves
  // them to be read through Errors().
  options.separate_errors = true;
  PtyProcess run(options);
  // The key waits until the chart's text is up, so the account covers the drawing and not just the
  // start.
  ASSERT_TRUE(run.WaitForText("Current Date:", kPatience)) << run.Screen().Dump();
  run.Send("x");
  ASSERT_TRUE(run.WaitForExit(kPatience).has_value());
  ASSERT_TRUE(Loaded(run.Errors(), "libc.so.6")) << run.Errors();
  EXPECT_FALSE(Loaded(run.Errors(), "murvex-window.so")) << run.Errors();
  EXPECT_FALSE(Loaded(run.Errors(), "libSDL2-2.0.so.0")) << run.Errors();
}

class WindowModuleOnDesktop : public WindowTest {
 protected:
  // The binary can be replaced because the module is looked for in the program's own directory: a
  // test that needs another module runs a copy elsewhere.
  PtyOptions Window(const std::string& binary = MURVEX_BINARY) {
    PtyOptions options = OnTheDesktop({"--display=window"});
    options.binary = binary;
    options.separate_errors = true;
    return options;
  }
};

TEST_F(WindowModuleOnDesktop, AWindowRunLoadsTheModuleBesideTheProgram) {
  PtyOptions options = Window();
  options.environment["LD_DEBUG"] = "files";
  PtyProcess run(options);
  // Until the terminal is raw, its line discipline may hold an "x" back for a newline that never
  // comes.
  ASSERT_TRUE(run.WaitForRawMode(kPatience));
  run.Send("x");
  ASSERT_TRUE(run.WaitForExit(kPatience).has_value());
  const std::string beside =
      (std::filesystem::path(MURVEX_BINARY).parent_path() / "murvex-window.so").string();
  // "dynamically loaded" marks a file opened at run time, where a linked dependency would read
  // "needed by". The full path also shows that it is the copy beside the program.
  EXPECT_NE(run.Errors().find("file=" + beside + " [0];  dynamically loaded"), std::string::npos)
      << run.Errors();
  EXPECT_TRUE(Loaded(run.Errors(), "libSDL2-2.0.so.0")) << run.Errors();
}

// On a machine without SDL2 the module cannot be loaded: the window cannot open, and says why,
// as when there is no desktop. A module file that is no library stands in for it here.
TEST_F(WindowModuleOnDesktop, AModuleThatCannotBeLoadedIsAWindowThatCannotOpen) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("murvex_module_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(MURVEX_BINARY, dir / "murvex",
                             std::filesystem::copy_options::overwrite_existing);
  // The unnamed stream is destroyed at the end of this statement, so the text is written and the
  // file closed before the program starts.
  std::ofstream(dir / "murvex-window.so") << "not a shared object\n";
  PtyProcess run(Window((dir / "murvex").string()));
  auto status = run.WaitForExit(kPatience);
  // Removed before the assertions, since a failing ASSERT leaves the test at once and the
  // directory would stay behind.
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(status.has_value()) << run.Screen().Dump();
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 1})) << Describe(*status);
  EXPECT_NE(run.Errors().find("cannot load the window module: "), std::string::npos)
      << run.Errors();
  EXPECT_NE(run.Errors().find("murvex-window.so"), std::string::npos) << run.Errors();
  EXPECT_NE(run.Screen().Dump().find("BGI Error: Graphics not initialized (use InitGraph)"),
            std::string::npos)
      << run.Screen().Dump();
}

}  // namespace
}  // namespace murvex::testing
