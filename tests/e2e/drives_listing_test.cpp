// --drives against a real file system mounted for the test.
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <tuple>
#include <utility>

#include "support/piped_process.h"
#include "support/private_mounts.h"

namespace murvex::testing {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The words of the listing's line for `drive` ("D:"); empty when there is none.
std::vector<std::string> LineOf(const std::string& listing, const std::string& drive) {
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    if (!fields.empty() && fields[0] == drive) return fields;
  }
  return {};
}

TEST(DrivesListing, ReportsExactlyWhatStatvfsSaysOfAMappedTmpfs) {
  PrivateMount disk("tmpfs", "size=12m");
  if (!disk.Error().empty()) GTEST_SKIP() << "no tmpfs to list: " << disk.Error();
  std::ofstream(disk.Path() + "/filler") << std::string(3 << 20, 'x');
  struct statvfs status {};
  ASSERT_EQ(statvfs(disk.Path().c_str(), &status), 0);
  const uint64_t capacity = uint64_t{status.f_frsize} * status.f_blocks;
  const uint64_t free = uint64_t{status.f_frsize} * status.f_bavail;
  ASSERT_EQ(capacity, 12u << 20);

  const std::string used_percent =
      std::to_string(((capacity - free) * 100 + capacity / 2) / capacity) + "%";

  PipedResult run = RunPiped({"--drive", "d:" + disk.Path(), "--drives", "--bytes"});
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 0}));
  std::vector<std::string> line = LineOf(run.output, "D:");
  ASSERT_EQ(line.size(), 6u) << run.output;
  EXPECT_EQ(line[1], disk.Path());
  EXPECT_EQ(line[2], std::to_string(capacity));
  EXPECT_EQ(line[3], std::to_string(free));
  EXPECT_EQ(line[4], used_percent);
  // tmpfs keeps nothing back for root.
  EXPECT_EQ(line[5], "0");
  EXPECT_EQ(LineOf(run.output, "C:").at(1), "/");
  EXPECT_EQ(LineOf(run.output, "A:"), (std::vector<std::string>{"A:", "-"}));

  // For people: the same figures in units of 1024, "12 MiB" and "9.0 MiB", as disk tools print.
  PipedResult readable = RunPiped({"--drive=d:" + disk.Path(), "--drives"});
  ASSERT_TRUE(readable.status.has_value());
  EXPECT_EQ(*readable.status, (ExitStatus{.exited = true, .code = 0}));
  EXPECT_NE(readable.output.find("(1 KiB = 1024 bytes)\n"), std::string::npos) << readable.output;
  EXPECT_EQ(LineOf(readable.output, "D:"),
            (std::vector<std::string>{"D:", disk.Path(), "12", "MiB", "9.0", "MiB", used_percent,
                                      "0", "B"}))
      << readable.output;
}

// --all next to the mount table of a namespace of the test's own: a tmpfs and a bind mount of a
// folder of it (one file system, listed once, by its shorter mount point), a bind mount of the
// file system of "/" (a drive's, not listed again) and a proc file system (no blocks, not listed).
TEST(DrivesListing, AllListsEveryOtherFileSystemOnce) {
  PrivateMount disk("tmpfs", "size=6m");
  if (!disk.Error().empty()) GTEST_SKIP() << "no tmpfs to list: " << disk.Error();
  ASSERT_TRUE(std::filesystem::create_directory(disk.Path() + "/inner"));
  BindMount inner(disk.Path() + "/inner", "/tmp/murvex-mount-bound-folder-XXXXXX");
  ASSERT_EQ(inner.Error(), "");
  BindMount root("/", "/tmp/murvex-mount-XXXXXX");
  ASSERT_EQ(root.Error(), "");
  PrivateMount processes("proc", "");
  ASSERT_EQ(processes.Error(), "");

  PipedResult run = RunPiped({"--drives", "--all", "--json"});
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 0}));
  auto rows = nlohmann::json::parse(run.output, nullptr, false);
  ASSERT_FALSE(rows.is_discarded()) << run.output;
  std::vector<std::string> mounts;
  for (const auto& row : rows) {
    if (row["kind"] == "mount") mounts.push_back(row["path"].get<std::string>());
  }
  auto listed = [&](const std::string& path) {
    return std::count(mounts.begin(), mounts.end(), path);
  };
  EXPECT_EQ(listed(disk.Path()), 1) << run.output;
  EXPECT_EQ(listed(inner.Path()), 0) << run.output;
  EXPECT_EQ(listed(root.Path()), 0) << run.output;
  EXPECT_EQ(listed(processes.Path()), 0) << run.output;
  for (const auto& row : rows) {
    if (row["path"] == disk.Path()) {
      EXPECT_EQ(row["capacity"], 6u << 20);
    }
  }
  // No file system twice: every mount point listed differs.
  std::sort(mounts.begin(), mounts.end());
  EXPECT_EQ(std::adjacent_find(mounts.begin(), mounts.end()), mounts.end()) << run.output;

  // The table shows the same row with its drive column empty.
  PipedResult table = RunPiped({"--drives", "--all"});
  ASSERT_TRUE(table.status.has_value());
  EXPECT_NE(table.output.find("\n         " + disk.Path() + "  "), std::string::npos)
      << table.output;
}

// The same drive as JSON, through a folder whose name has control characters, a quote and a byte
// that is no UTF-8: a JSON reader takes the output and gets statvfs's figures back.
TEST(DrivesListing, JsonForScriptsReadsBackWithStatvfsFigures) {
  PrivateMount disk("tmpfs", "size=8m");
  if (!disk.Error().empty()) GTEST_SKIP() << "no tmpfs to list: " << disk.Error();
  const std::string name = "odd\n\x01\"\\\x1b[2J\xff";
  const std::string folder = disk.Path() + "/" + name;
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  std::ofstream(folder + "/filler") << std::string(1 << 20, 'x');
  struct statvfs status {};
  ASSERT_EQ(statvfs(folder.c_str(), &status), 0);
  const uint64_t capacity = uint64_t{status.f_frsize} * status.f_blocks;
  const uint64_t free = uint64_t{status.f_frsize} * status.f_bavail;

  PipedResult run = RunPiped({"--drives", "--drive=B:" + folder, "--json"});
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 0}));
  EXPECT_EQ(run.errors, "");
  auto drives = nlohmann::json::parse(run.output, nullptr, false);
  ASSERT_FALSE(drives.is_discarded()) << run.output;
  ASSERT_TRUE(drives.is_array());
  ASSERT_EQ(drives.size(), 6u) << run.output;
  EXPECT_TRUE(drives[0]["letter"].is_null());
  EXPECT_TRUE(drives[0]["readable"].get<bool>());
  EXPECT_EQ(drives[1], (nlohmann::json{{"letter", "A"},
                                       {"path", nullptr},
                                       {"readable", false},
                                       {"capacity", nullptr},
                                       {"free", nullptr},
                                       {"used", nullptr},
                                       {"used_percent", nullptr},
                                       {"type", nullptr},
                                       {"source", nullptr},
                                       {"mount_point", nullptr},
                                       {"reserved", nullptr},
                                       {"inodes", nullptr},
                                       {"free_inodes", nullptr}}));
  const auto& b = drives[2];
  EXPECT_EQ(b["letter"], "B");
  EXPECT_EQ(b["path"], disk.Path() + "/odd\n\x01\"\\\x1b[2J\xef\xbf\xbd");
  EXPECT_EQ(b["capacity"], capacity);
  EXPECT_EQ(b["free"], free);
  EXPECT_EQ(b["used"], capacity - free);
  EXPECT_EQ(b["used_percent"], ((capacity - free) * 100 + capacity / 2) / capacity);
  EXPECT_EQ(drives[3]["path"], "/");
  // One drive a line, and no raw control character anywhere in the text.
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 8);
  for (char c : run.output) {
    EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << static_cast<int>(c);
  }
}

// A folder whose name would set the terminal's title (OSC as C1 controls, U+009D ... U+009C):
// the table escapes them as the locale's character set spells them, and the JSON as \u009d.
TEST(DrivesListing, ControlsOfEveryCharacterSetAreEscaped) {
  const std::string name =
      "title\xc2\x9d"
      "0;GOT YOU\xc2\x9c\xc3\x9c";
  const std::string folder =
      ::testing::TempDir() + "murvex-c1-" + std::to_string(getpid()) + "-" + name;
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string start = ::testing::TempDir() + "murvex-c1-" + std::to_string(getpid()) + "-";
  const struct {
    const char* locale;
    std::string shown;
  } cases[] = {
      {"LANG=C.UTF-8", start + "title\\xc2\\x9d0;GOT YOU\\xc2\\x9c\xc3\x9c"},
      {"LANG=C", start + "title\xc2\\x9d0;GOT YOU\xc2\\x9c\xc3\\x9c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    PipedResult run = RunPiped({"-i", c.locale, MURVEX_BINARY, "--drives", "--drive=A:" + folder},
                               {}, std::chrono::seconds(10), "/usr/bin/env");
    ASSERT_TRUE(run.status.has_value());
    EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 0})) << run.errors;
    EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(std::string("\x9d") + "0;"), std::string::npos)
        << "a raw C1 control went out";
  }
  PipedResult json = RunPiped({"--drives", "--json", "--drive=A:" + folder});
  ASSERT_TRUE(json.status.has_value());
  EXPECT_NE(json.output.find("title\\u009d0;GOT YOU\\u009c\xc3\x9c"), std::string::npos)
      << json.output;
  std::filesystem::remove(folder);
}

// The fields beyond the chart's figures for a tmpfs of a fixed number of inodes, mounted for the
// test: the mount table's line for it, and statvfs's counts. C's reserve is the root file
// system's (on ext4, the blocks kept for root: constant while the test runs).
TEST(DrivesListing, JsonTellsTheMountTheInodesAndRootsReserve) {
  PrivateMount disk("tmpfs", "size=8m,nr_inodes=400");
  if (!disk.Error().empty()) GTEST_SKIP() << "no tmpfs to list: " << disk.Error();
  for (int i = 0; i < 3; ++i) std::ofstream(disk.Path() + "/file" + std::to_string(i)) << "x";
  std::istringstream mounts(ReadFile("/proc/self/mounts"));
  std::string source, type;
  for (std::string line; std::getline(mounts, line);) {
    std::istringstream words(line);
    std::string line_source, mount_point, line_type;
    words >> line_source >> mount_point >> line_type;
    if (mount_point == disk.Path()) std::tie(source, type) = std::pair{line_source, line_type};
  }
  ASSERT_EQ(type, "tmpfs") << "the test's mount is not in the mount table";
  struct statvfs status {};
  ASSERT_EQ(statvfs(disk.Path().c_str(), &status), 0);
  struct statvfs root {};
  ASSERT_EQ(statvfs("/", &root), 0);

  // Through a folder below the mount point: the mount is the one that holds it.
  const std::string folder = disk.Path() + "/below";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  PipedResult run = RunPiped({"--drives", "--json", "--drive=D:" + folder});
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 0}));
  auto drives = nlohmann::json::parse(run.output, nullptr, false);
  ASSERT_FALSE(drives.is_discarded()) << run.output;
  ASSERT_EQ(drives.size(), 6u) << run.output;
  const auto& d = drives[4];
  EXPECT_EQ(d["path"], folder);
  EXPECT_EQ(d["type"], "tmpfs");
  EXPECT_EQ(d["source"], source);
  EXPECT_EQ(d["mount_point"], disk.Path());
  EXPECT_EQ(d["reserved"], 0);
  EXPECT_EQ(d["inodes"], 400);
  EXPECT_EQ(d["inodes"], status.f_files);
  // The folder made for the listing takes one more inode.
  EXPECT_EQ(d["free_inodes"], status.f_ffree - 1);
  const auto& c = drives[3];
  EXPECT_EQ(c["mount_point"], "/");
  EXPECT_EQ(c["reserved"], (uint64_t{root.f_bfree} - root.f_bavail) * root.f_frsize);
}

// A drive whose mount never answers is unreadable in the listing, and the details' child that
// stays stuck in it holds nothing of the caller: `x=$(murvex --drives --json)` returns.
TEST(DrivesListing, AStuckDriveIsUnreadableAndHoldsNothingOfTheCaller) {
  StuckMount stuck;
  if (!stuck.Error().empty()) GTEST_SKIP() << "no stuck mount to try: " << stuck.Error();
  PipedResult run =
      RunPiped({"--drives", "--json", "--drive=A:" + stuck.Path()}, {}, std::chrono::seconds(30));
  ASSERT_TRUE(run.status.has_value()) << "hung with the mount";
  EXPECT_EQ(*run.status, (ExitStatus{.exited = true, .code = 0}));
  EXPECT_TRUE(run.streams_ended) << "the output stayed open after the program ended";
  auto drives = nlohmann::json::parse(run.output, nullptr, false);
  ASSERT_FALSE(drives.is_discarded()) << run.output;
  ASSERT_EQ(drives.size(), 6u) << run.output;
  EXPECT_EQ(drives[1]["path"], stuck.Path());
  EXPECT_FALSE(drives[1]["readable"].get<bool>());
  EXPECT_TRUE(drives[1]["mount_point"].is_null());
  EXPECT_TRUE(drives[1]["reserved"].is_null());
  EXPECT_TRUE(drives[3]["readable"].get<bool>()) << "the root still answers";
}

// Drives whose mounts never answer are asked side by side, each mount once: every question has
// reached its mount before the first is given up on, and a path given for two drives is asked
// once. The mounts count what they were asked.
TEST(DrivesListing, StuckDrivesAreAskedSideBySideEachOnce) {
  std::vector<std::unique_ptr<StuckMount>> stuck;
  for (int i = 0; i < 3; ++i) {
    stuck.push_back(std::make_unique<StuckMount>());
    if (!stuck.back()->Error().empty()) {
      GTEST_SKIP() << "no stuck mount to try: " << stuck.back()->Error();
    }
  }
  auto run = std::async(std::launch::async, [&] {
    return RunPiped(
        {"--drive=A:" + stuck[0]->Path(), "--drive=B:" + stuck[1]->Path(),
         "--drive=D:" + stuck[2]->Path(), "--drive=E:" + stuck[0]->Path(), "--drives", "--json"},
        {}, std::chrono::seconds(60));
  });
  for (const auto& mount : stuck) {
    ASSERT_TRUE(mount->WaitForMoreThan(0, std::chrono::seconds(30))) << mount->Path();
  }
  int given_up = 0;
  for (const auto& mount : stuck) given_up += mount->GivenUp();
  EXPECT_EQ(given_up, 0) << "a drive was given up on before the last was asked";
  PipedResult result = run.get();
  ASSERT_TRUE(result.status.has_value()) << "hung with the mounts";
  EXPECT_EQ(*result.status, (ExitStatus{.exited = true, .code = 0}));
  for (const auto& mount : stuck) EXPECT_EQ(mount->Questions(), 1) << mount->Path();
  auto drives = nlohmann::json::parse(result.output, nullptr, false);
  ASSERT_FALSE(drives.is_discarded()) << result.output;
  ASSERT_EQ(drives.size(), 6u) << result.output;
  for (int drive : {1, 2, 4, 5}) EXPECT_FALSE(drives[drive]["readable"].get<bool>()) << drive;
  EXPECT_TRUE(drives[3]["readable"].get<bool>()) << "the root still answers";
}

// A file system of no capacity is one the chart does not take: the listing says so, and tells
// its mount.
TEST(DrivesListing, AFileSystemOfNoCapacityIsNotReadable) {
  PipedResult run = RunPiped({"--drives", "--json", "--drive=A:/proc"});
  ASSERT_TRUE(run.status.has_value());
  auto drives = nlohmann::json::parse(run.output, nullptr, false);
  ASSERT_FALSE(drives.is_discarded()) << run.output;
  ASSERT_EQ(drives.size(), 6u) << run.output;
  EXPECT_FALSE(drives[1]["readable"].get<bool>());
  EXPECT_TRUE(drives[1]["capacity"].is_null());
  EXPECT_EQ(drives[1]["type"], "proc");
}

}  // namespace
}  // namespace murvex::testing
