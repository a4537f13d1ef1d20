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

#include "platform/platform_options.h"
#include "support/piped_process.h"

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

// The installed files, below the prefix, with their modes.
const std::map<std::string, unsigned> kInstalledFiles = {
    {"bin/murvex", 0755},
    {"share/applications/murvex.desktop", 0644},
    {"share/bash-completion/completions/murvex", 0644},
    {"share/icons/hicolor/16x16/apps/murvex.png", 0644},
    {"share/icons/hicolor/32x32/apps/murvex.png", 0644},
    {"share/icons/hicolor/48x48/apps/murvex.png", 0644},
    {"share/icons/hicolor/64x64/apps/murvex.png", 0644},
    {"share/icons/hicolor/128x128/apps/murvex.png", 0644},
    {"share/icons/hicolor/256x256/apps/murvex.png", 0644},
    {"share/man/man1/murvex.1.gz", 0644},
};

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
  EXPECT_EQ(Describe(FilesUnder(prefix.Path())), Describe(kInstalledFiles));

  // What was installed is what the build made, and the program runs from there.
  PipedResult version = RunTool(prefix.Path() + "/bin/murvex", {"--version"});
  ASSERT_TRUE(Succeeded(version));
  EXPECT_EQ(version.output, VersionText());
  PipedResult man = RunTool(GZIP_COMMAND, {"-dc", prefix.Path() + "/share/man/man1/murvex.1.gz"});
  ASSERT_TRUE(Succeeded(man));
  EXPECT_EQ(man.output, ReadFile(MURVEX_SOURCE_DIR "/docs/murvex.1"));
  EXPECT_EQ(ReadFile(prefix.Path() + "/share/bash-completion/completions/murvex"),
            ReadFile(MURVEX_SOURCE_DIR "/data/murvex.bash-completion"));
}

// The launcher's entry: valid for the desktop's own checker, and it opens the window.
TEST(Install, DesktopEntryIsValidAndOpensTheWindow) {
  const std::string entry = MURVEX_SOURCE_DIR "/data/murvex.desktop";
  if (std::string(DESKTOP_FILE_VALIDATE).empty()) {
    GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
  }
  PipedResult check = RunTool(DESKTOP_FILE_VALIDATE, {entry});
  ASSERT_TRUE(Succeeded(check));
  // Hints are advice (two main categories are asked for); errors and warnings are not.
  EXPECT_EQ(check.output.find("error:"), std::string::npos) << check.output;
  EXPECT_EQ(check.output.find("warning:"), std::string::npos) << check.output;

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
  EXPECT_EQ(keys["Categories"], "System;Utility;");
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

TEST(DebianPackage, HoldsTheInstalledFilesAndDependsOnWhatTheProgramLinks) {
  if (std::string(DPKG_DEB_COMMAND).empty() || std::string(DPKG_SHLIBDEPS_COMMAND).empty()) {
    GTEST_SKIP() << "dpkg-deb and dpkg-shlibdeps (dpkg-dev) are needed to make the package";
  }
  TemporaryFolder out;
  ASSERT_FALSE(out.Path().empty());
  PipedResult pack =
      RunTool(CPACK_COMMAND,
              {"-G", "DEB", "--config", MURVEX_BUILD_DIR "/CPackConfig.cmake", "-B", out.Path()});
  ASSERT_TRUE(Succeeded(pack));
  PipedResult arch = RunTool(DPKG_COMMAND, {"--print-architecture"});
  ASSERT_TRUE(Succeeded(arch));
  const std::string architecture = arch.output.substr(0, arch.output.find('\n'));
  const std::string deb =
      out.Path() + "/murvex_" + MURVEX_VERSION_TEXT + "_" + architecture + ".deb";
  ASSERT_TRUE(fs::exists(deb)) << pack.output;

  EXPECT_EQ(Field(deb, "Package"), "murvex");
  EXPECT_EQ(Field(deb, "Version"), MURVEX_VERSION_TEXT);
  EXPECT_EQ(Field(deb, "Architecture"), architecture);
  EXPECT_EQ(Describe(PackagedFiles(deb)), Describe(kInstalledFiles));
  // Worked out from the binary: the C and C++ runtimes and libpng, each with a version.
  const std::string depends = Field(deb, "Depends");
  for (const char* library : {"libc6 (>= ", "libstdc++6 (>= ", "libpng16-16 (>= "}) {
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
  }

  // The package's own files run: unpacked, the program answers.
  TemporaryFolder unpacked;
  ASSERT_TRUE(Succeeded(RunTool(DPKG_DEB_COMMAND, {"--extract", deb, unpacked.Path()})));
  PipedResult version = RunTool(unpacked.Path() + "/usr/bin/murvex", {"--version"});
  ASSERT_TRUE(Succeeded(version));
  EXPECT_EQ(version.output, VersionText());
}

}  // namespace
}  // namespace murvex::testing
