// What a user gets: the tree `cmake --install` lays out, the desktop entry, and the Debian package
// made of the same files, read back with the tools Debian itself uses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/options/platform_options.h"
#include "platform/options/usage_text.h"
#include "support/desktop_test.h"
#include "support/piped_process.h"
#include "support/pty_process.h"
#include "support/terminal_emulator.h"
#include "support/x_window.h"
#include "support/xvfb_server.h"

namespace murvex::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// A fresh folder, removed with everything in it at the end.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "murvex-install-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Every file and link under `root`, by its path below it, with its permission bits.
std::map<std::string, unsigned> FilesUnder(const std::string& root) {
  std::map<std::string, unsigned> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_directory()) continue;
    struct stat status {};
    if (lstat(entry.path().c_str(), &status) != 0) continue;
    files[fs::relative(entry.path(), root).string()] = status.st_mode & 07777;
  }
  return files;
}

std::string Describe(const std::map<std::string, unsigned>& files) {
  std::ostringstream out;
  for (const auto& [path, mode] : files) out << std::oct << mode << " " << path << "\n";
  return out.str();
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The program's files, below the prefix, with their modes.
const std::map<std::string, unsigned> kProgramFiles = {
    {"bin/murvex", 0755},
    {"share/bash-completion/completions/murvex", 0644},
    {"share/man/man1/murvex.1.gz", 0644},
};
// The window's, where the build has one: the module (Debian's shared objects are not executable),
// and the launcher's entry and icons, which only open a window.
const std::map<std::string, unsigned> kWindowFiles = {
#ifdef MURVEX_WITH_WINDOW
    {MURVEX_WINDOW_MODULE_DIR "/murvex-window.so", 0644},
    {"share/applications/murvex.desktop", 0644},
    {"share/icons/hicolor/16x16/apps/murvex.png", 0644},
    {"share/icons/hicolor/32x32/apps/murvex.png", 0644},
    {"share/icons/hicolor/48x48/apps/murvex.png", 0644},
    {"share/icons/hicolor/64x64/apps/murvex.png", 0644},
    {"share/icons/hicolor/128x128/apps/murvex.png", 0644},
    {"share/icons/hicolor/256x256/apps/murvex.png", 0644},
#endif
};

std::map<std::string, unsigned> AllFiles() {
  std::map<std::string, unsigned> files = kProgramFiles;
  files.insert(kWindowFiles.begin(), kWindowFiles.end());
  return files;
}

PipedResult RunTool(const std::string& program, const std::vector<std::string>& arguments) {
  return RunPiped(arguments, {}, seconds(60), program);
}

::testing::AssertionResult Succeeded(const PipedResult& run) {
  if (run.status == ExitStatus{.exited = true, .code = 0}) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << (run.status ? Describe(*run.status) : "did not end") << "\n"
         << run.output << run.errors;
}

TEST(Install, LaysOutEveryFileWithItsMode) {
  TemporaryFolder prefix;
  ASSERT_FALSE(prefix.Path().empty());
  PipedResult install =
      RunTool(CMAKE_COMMAND, {"--install", MURVEX_BUILD_DIR, "--prefix", prefix.Path()});
  ASSERT_TRUE(Succeeded(install));
  EXPECT_EQ(Describe(FilesUnder(prefix.Path())), Describe(AllFiles()));

  // What was installed is what the build made, and the program runs from there.
  PipedResult version = RunTool(prefix.Path() + "/bin/murvex", {"--version"});
  ASSERT_TRUE(Succeeded(version));
  EXPECT_EQ(version.output, VersionText());
  PipedResult man = RunTool(GZIP_COMMAND, {"-dc", prefix.Path() + "/share/man/man1/murvex.1.gz"});
  ASSERT_TRUE(Succeeded(man));
  EXPECT_EQ(man.output, ReadFile(MURVEX_SOURCE_DIR "/docs/murvex.1"));
  EXPECT_EQ(ReadFile(prefix.Path() + "/share/bash-completion/completions/murvex"),
            ReadFile(MURVEX_SOURCE_DIR "/data/murvex.bash-completion"));
#ifdef MURVEX_WITH_WINDOW
  EXPECT_EQ(ReadFile(prefix.Path() + "/share/applications/murvex.desktop"),
            ReadFile(MURVEX_SOURCE_DIR "/data/murvex.desktop"));
#endif
}

// The changelog's newest entry names the program's version, which the packages carry as it is
// (they are of Debian's native format, without a Debian revision).
TEST(Install, ChangelogNamesTheProgramsVersion) {
  std::istringstream lines(ReadFile(MURVEX_SOURCE_DIR "/debian/changelog"));
  std::string first;
  std::getline(lines, first);
  EXPECT_TRUE(first.starts_with(std::string("murvex (") + MURVEX_PACKAGE_VERSION + ") ")) << first;
}

// The licence text of debian/copyright's Expat paragraph: its lines without the leading space,
// "." for an empty line.
std::string CopyrightLicenceText(const std::string& copyright) {
  std::istringstream lines(copyright);
  std::string text;
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with(" ")) {
      inside = line == "License: Expat";  // the Files paragraph's field has no text below it
      continue;
    }
    if (inside) text += (line == " ." ? "" : line.substr(1)) + "\n";
  }
  return text;
}

// The licence Debian is told of is the one the source carries, word for word.
TEST(Install, DebianCopyrightCarriesTheLicence) {
  const std::string licence = ReadFile(MURVEX_SOURCE_DIR "/LICENSE");
  const size_t permission = licence.find("Permission is hereby granted");
  ASSERT_NE(permission, std::string::npos) << licence;
  const std::string copyright = ReadFile(MURVEX_SOURCE_DIR "/debian/copyright");
  EXPECT_EQ(CopyrightLicenceText(copyright), licence.substr(permission));
  EXPECT_NE(licence.find("Copyright 2026 the MURVEX authors\n"), std::string::npos) << licence;
  EXPECT_NE(copyright.find("\nCopyright: 2026 the MURVEX authors\nLicense: Expat\n"),
            std::string::npos)
      << copyright;
}

// The launcher's entry: valid for the desktop's own checker, and it opens the window.
TEST(Install, DesktopEntryIsValidAndOpensTheWindow) {
  const std::string entry = MURVEX_SOURCE_DIR "/data/murvex.desktop";
  if (std::string(DESKTOP_FILE_VALIDATE).empty()) {
    GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
  }
  PipedResult check = RunTool(DESKTOP_FILE_VALIDATE, {entry});
  ASSERT_TRUE(Succeeded(check));
  // Not even a hint: one main category, so that no menu lists the program twice.
  EXPECT_EQ(check.output, "");

  std::map<std::string, std::string> keys;
  std::istringstream lines(ReadFile(entry));
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
  }
  EXPECT_EQ(keys["Type"], "Application");
  EXPECT_EQ(keys["Exec"], "murvex --display=window");
  EXPECT_EQ(keys["Icon"], "murvex");
  EXPECT_EQ(keys["Terminal"], "false");
  EXPECT_EQ(keys["Categories"], "System;Monitor;");
  EXPECT_FALSE(keys["Name"].empty());
  EXPECT_FALSE(keys["Comment"].empty());
}

// The value of a control field of the package at `deb`.
std::string Field(const std::string& deb, const std::string& name) {
  PipedResult run = RunTool(DPKG_DEB_COMMAND, {"--field", deb, name});
  std::string value = run.output;
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// The package's files as dpkg-deb lists them, as paths below /usr with their modes.
std::map<std::string, unsigned> PackagedFiles(const std::string& deb) {
  std::map<std::string, unsigned> files;
  PipedResult run = RunTool(DPKG_DEB_COMMAND, {"--contents", deb});
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    // "-rwxr-xr-x root/root 253216 2026-12-22 07:28 ./usr/bin/murvex"
    std::istringstream words(line);
    std::string permissions, owner, size, date, time, path;
    words >> permissions >> owner >> size >> date >> time >> path;
    if (permissions.size() != 10 || permissions[0] == 'd') continue;
    unsigned mode = 0;
    for (size_t i = 1; i < 10; ++i) mode = mode << 1 | (permissions[i] != '-' ? 1 : 0);
    if (path.starts_with("./usr/")) files[path.substr(6)] = mode;
  }
  return files;
}

// What dh adds to each package: Debian's copyright and the changelog, and the lintian overrides
// of debian/.
const std::map<std::string, unsigned> kProgramPackageFiles = {
    {"share/doc/murvex/changelog.gz", 0644},
    {"share/doc/murvex/copyright", 0644},
};
const std::map<std::string, unsigned> kWindowPackageFiles = {
    {"share/doc/murvex-window/changelog.gz", 0644},
    {"share/doc/murvex-window/copyright", 0644},
    {"share/lintian/overrides/murvex-window", 0644},
};

std::map<std::string, unsigned> Joined(std::map<std::string, unsigned> files,
                                       const std::map<std::string, unsigned>& more) {
  files.insert(more.begin(), more.end());
  return files;
}

// The packages as `dpkg-buildpackage -us -uc -b` makes them from this source, with the window
// and the program's own C++ runtime (debian/rules' build, whatever this build's options). CTest
// builds them once before these tests (tests/install/build_debian_packages, in a copy of the
// source), and again only when a source file changes.
class DebianPackage : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef MURVEX_SANITIZED
    // The packages are built by debian/rules, not by this build: nothing of them is this build's.
    GTEST_SKIP() << "the packages are built and checked once, in the plain build";
#endif
#ifndef MURVEX_WITH_WINDOW
    GTEST_SKIP() << "the packages hold the window: they are built where the window is";
#endif
    if (std::string(DPKG_BUILDPACKAGE_COMMAND).empty() || std::string(DH_COMMAND).empty()) {
      GTEST_SKIP() << "dpkg-buildpackage and debhelper are needed to build the packages "
                      "(scripts/setup --for-tests installs them)";
    }
    PipedResult arch = RunTool(DPKG_COMMAND, {"--print-architecture"});
    ASSERT_TRUE(Succeeded(arch));
    architecture = arch.output.substr(0, arch.output.find('\n'));
    for (const char* name : {"murvex", "murvex-window"}) {
      ASSERT_TRUE(fs::exists(Deb(name)))
          << Deb(name) << " is missing: ctest builds it first (DebianPackagesBuilt)";
    }
  }
  // The file apt-get install takes: NAME_VERSION_ARCH.deb.
  std::string Deb(const std::string& name) const {
    return std::string(MURVEX_PACKAGES_DIR "/") + name + "_" + MURVEX_PACKAGE_VERSION + "_" +
           architecture + ".deb";
  }

  std::string architecture;
};

TEST_F(DebianPackage, HoldsTheInstalledFilesAndDependsOnWhatTheProgramLinks) {
  const std::string deb = Deb("murvex");
  EXPECT_EQ(Field(deb, "Package"), "murvex");
  EXPECT_EQ(Field(deb, "Version"), MURVEX_PACKAGE_VERSION);
  EXPECT_EQ(Field(deb, "Architecture"), architecture);
  EXPECT_EQ(Describe(PackagedFiles(deb)), Describe(Joined(kProgramFiles, kProgramPackageFiles)));
  // Worked out from the binary: the C runtime, and libpng, which the program loads when it makes
  // an image; not the C++ runtime, which the program carries, nor the window's libraries.
  const std::string depends = Field(deb, "Depends");
  for (const char* library : {"libc6 (>= ", "libpng16-16 (>= "}) {
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
  }
  EXPECT_EQ(depends.find("libstdc++"), std::string::npos) << depends;
  EXPECT_EQ(depends.find("sdl"), std::string::npos) << depends;
  EXPECT_EQ(Field(deb, "Recommends"), "murvex-window");
}

// What Debian's own checker says of the packages, with its notes and its pedantic advice: no
// error, no warning, no hardening missing, and no override left that no longer fits.
TEST_F(DebianPackage, LintianFindsNoErrorNoWarningAndNoMissingHardening) {
  if (std::string(LINTIAN_COMMAND).empty()) GTEST_SKIP() << "lintian is not installed";
  PipedResult check = RunTool(LINTIAN_COMMAND, {"-I", "--pedantic", "--tag-display-limit", "0",
                                                Deb("murvex"), Deb("murvex-window")});
  ASSERT_TRUE(check.status.has_value()) << check.errors;
  std::istringstream lines(check.output);
  std::string findings;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("E: ") || line.starts_with("W: ") ||
        line.find(" hardening-no-") != std::string::npos ||
        line.find(" unused-override ") != std::string::npos) {
      findings += line + "\n";
    }
  }
  EXPECT_EQ(findings, "") << check.output;
  // lintian ends with 2 when it could not check a package at all.
  EXPECT_NE(check.status->code, 2) << check.output << check.errors;
}

// hardening-check (devscripts) on the program and the window module as installed: PIE for the
// program, the stack protector, read-only relocations and immediate binding for both, and fortified
// calls in the program. Left out: the control-flow protection, which Debian 12's C runtime start
// files lack, so that no program linked with them has it; and fortify in the module, whose only
// copies are into SDL's surfaces, of a size no compiler can know, so that it has no call to
// protect (the check would also fail a module with no copy at all).
TEST_F(DebianPackage, TheBinariesAreHardened) {
  if (std::string(HARDENING_CHECK_COMMAND).empty()) {
    GTEST_SKIP() << "hardening-check is not installed (devscripts)";
  }
  TemporaryFolder root;
  for (const char* name : {"murvex", "murvex-window"}) {
    ASSERT_TRUE(Succeeded(RunTool(DPKG_DEB_COMMAND, {"--extract", Deb(name), root.Path()})));
  }
  PipedResult program =
      RunTool(HARDENING_CHECK_COMMAND, {"--nocfprotection", root.Path() + "/usr/bin/murvex"});
  EXPECT_TRUE(Succeeded(program));
  EXPECT_NE(program.output.find("Fortify Source functions: yes"), std::string::npos)
      << program.output;
  PipedResult module =
      RunTool(HARDENING_CHECK_COMMAND,
              {"--nocfprotection", "--nofortify",
               root.Path() + "/usr/" MURVEX_WINDOW_MODULE_DIR "/murvex-window.so"});
  EXPECT_TRUE(Succeeded(module));
  for (const char* line :
       {"Stack protected: yes", "Read-only relocations: yes", "Immediate binding: yes"}) {
    EXPECT_NE(module.output.find(line), std::string::npos) << line << " in " << module.output;
  }
}

// The autopkgtest (debian/tests), run on the unpacked program as it runs on the installed one.
TEST_F(DebianPackage, TheAutopkgtestPassesOnTheUnpackedProgram) {
  for (const char* tool : {"jq", "pngcheck"}) {
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
  }
  TemporaryFolder root, work;
  ASSERT_TRUE(Succeeded(RunTool(DPKG_DEB_COMMAND, {"--extract", Deb("murvex"), root.Path()})));
  const char* path = std::getenv("PATH");
  PipedResult test = RunTool(
      "/usr/bin/env", {"PATH=" + root.Path() + "/usr/bin:" + (path != nullptr ? path : "/usr/bin"),
                       "AUTOPKGTEST_TMP=" + work.Path(), "sh", "-c",
                       "cd \"$0\" && exec debian/tests/installed-program", MURVEX_SOURCE_DIR});
  EXPECT_TRUE(Succeeded(test));
  EXPECT_EQ(test.output.find("FAIL"), std::string::npos) << test.output;
}

TEST_F(DebianPackage, TheWindowIsAPackageOfItsOwnThatNeedsSdl) {
  const std::string deb = Deb("murvex-window");
  EXPECT_EQ(Field(deb, "Package"), "murvex-window");
  EXPECT_EQ(Describe(PackagedFiles(deb)), Describe(Joined(kWindowFiles, kWindowPackageFiles)));
  const std::string depends = Field(deb, "Depends");
  EXPECT_TRUE(depends.starts_with(std::string("murvex (= ") + MURVEX_PACKAGE_VERSION + "), "))
      << depends;
  EXPECT_NE(depends.find("libsdl2-2.0-0 (>= "), std::string::npos) << depends;
  // The module always takes the shared C++ runtime, as the desktop's libraries do.
  EXPECT_NE(depends.find("libstdc++6 (>= "), std::string::npos) << depends;
  EXPECT_EQ(depends.find("libpng"), std::string::npos) << "the program's, not the window's";
  // On Wayland SDL draws the window's frame through libdecor, whose plugin is a package apart.
  EXPECT_EQ(Field(deb, "Recommends"), "libdecor-0-plugin-1-cairo");
}

// Unpacked as dpkg lays them out, the two packages' files run: the program finds its window
// module where the package put it, and the window opens on a desktop.
TEST_F(DebianPackage, TheUnpackedFilesRunAndOpenTheWindow) {
  XvfbServer server;
  if (server.Absent()) GTEST_SKIP() << server.Error();
  ASSERT_EQ(server.Error(), "");
  TemporaryFolder root;
  for (const char* name : {"murvex", "murvex-window"}) {
    ASSERT_TRUE(Succeeded(RunTool(DPKG_DEB_COMMAND, {"--extract", Deb(name), root.Path()})));
  }
  const std::string program = root.Path() + "/usr/bin/murvex";
  PipedResult version = RunTool(program, {"--version"});
  ASSERT_TRUE(Succeeded(version));
  EXPECT_EQ(version.output, VersionText());

  PtyOptions options = OnTheDesktop(server, {"--display=window"});
  options.binary = program;
  options.separate_errors = true;
  PtyProcess run(options);
  XWindowClient x(server.Display());
  auto window = x.WaitForWindow(ChartWindowTitle(), seconds(10));
  ASSERT_TRUE(window.has_value()) << run.Errors();
  ASSERT_TRUE(x.RequestClose(*window));
  auto status = run.WaitForExit(seconds(10));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0})) << run.Errors();
}

}  // namespace
}  // namespace murvex::testing
