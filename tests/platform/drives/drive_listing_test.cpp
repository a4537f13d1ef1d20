#include "platform/drives/drive_listing.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include <sys/sysmacros.h>

#include "support/scripted_host.h"

namespace murvex::testing {
namespace {

// What a host tells of a drive beyond its answer: root's reserve, the inodes (none: the file
// system counts none), the mount.
DriveDetails Told(uint64_t reserved, std::optional<std::pair<uint64_t, uint64_t>> inodes = {},
                  std::string type = "", std::string source = "", std::string mount_point = "") {
  DriveDetails details;
  details.known = true;
  details.reserved_bytes = reserved;
  details.has_inodes = inodes.has_value();
  if (inodes) std::tie(details.inodes, details.free_inodes) = *inodes;
  details.type = std::move(type);
  details.source = std::move(source);
  details.mount_point = std::move(mount_point);
  return details;
}

constexpr ListingChoice kInBytes{.exact_bytes = true};

// The listing over scripted answers: its layout and its arithmetic, for counts far beyond 32 bits.
TEST(DriveListing, ShowsEveryDriveWithExactFigures) {
  ScriptedHost host;
  host.disks[0] = Drive(1457664, 1213952);
  host.disks[3] = DiskAnswer{.SectorsPerCluster = 1,
                             .FreeClusters = 1ull << 40,
                             .BytesPerSector = 4096,
                             .TotalClusters = 3ull << 40};
  // Root's reserve where the host tells it; "-" where it does not (C).
  host.details[0] = Told(4096);
  // D has a path, but the service rejects it.
  DriveTable table{{"/work", "", "", "/", "/mnt/gone", ""}};
  EXPECT_EQ(DriveListing(table, host, kInBytes),
            "Drive    Path                Capacity              Free  Used  Reserved\n"
            "current  /work                1457664           1213952   17%      4096\n"
            "A:       -\n"
            "B:       -\n"
            "C:       /          13510798882111488  4503599627370496   67%         -\n"
            "D:       /mnt/gone         unreadable\n"
            "E:       -\n");
  // Drives without a path are not asked.
  EXPECT_EQ(host.disk_queries, (std::vector<uint8_t>{0, 3, 4}));
}

TEST(DriveListing, UsedShareIsRoundedToTheNearestPerCent) {
  ScriptedHost host;
  host.disks[1] = Drive(1000, 5);    // 99.5 % used: 100
  host.disks[2] = Drive(1000, 996);  // 0.4 % used: 0
  host.disks[3] = Drive(0, 0);       // no capacity: the chart does not take it
  DriveTable table{{"", "/a", "/b", "/c", "", ""}};
  EXPECT_EQ(DriveListing(table, host, kInBytes),
            "Drive    Path    Capacity  Free  Used  Reserved\n"
            "current  -\n"
            "A:       /a          1000     5  100%         -\n"
            "B:       /b          1000   996    0%         -\n"
            "C:       /c    unreadable\n"
            "D:       -\n"
            "E:       -\n");
}

// A path with a newline or an escape keeps the table whole and sends the terminal nothing.
TEST(DriveListing, ControlCharactersInAPathAreEscaped) {
  ScriptedHost host;
  host.disks[1] = Drive(1000, 5);
  DriveTable table{{"", "/mnt/a\nb\x1b[2J", "", "", "", ""}};
  EXPECT_EQ(DriveListing(table, host, kInBytes),
            "Drive    Path            Capacity  Free  Used  Reserved\n"
            "current  -\n"
            "A:       /mnt/a\\nb\\e[2J      1000     5  100%         -\n"
            "B:       -\n"
            "C:       -\n"
            "D:       -\n"
            "E:       -\n");
}

// What people read: sizes in units of 1024, the header saying so; the used share and the layout as
// in bytes.
TEST(DriveListing, ShowsSizesInUnitsOf1024ByDefault) {
  ScriptedHost host;
  host.disks[0] = Drive(1457664, 1213952);
  host.disks[3] = DiskAnswer{.SectorsPerCluster = 1,
                             .FreeClusters = 1ull << 40,
                             .BytesPerSector = 4096,
                             .TotalClusters = 3ull << 40};
  host.details[0] = Told(4096);
  host.details[3] = Told(1023);
  DriveTable table{{"/work", "", "", "/", "/mnt/gone", ""}};
  EXPECT_EQ(DriveListing(table, host),
            "Drive    Path         Capacity     Free  Used  Reserved  (1 KiB = 1024 bytes)\n"
            "current  /work         1.4 MiB  1.2 MiB   17%   4.0 KiB\n"
            "A:       -\n"
            "B:       -\n"
            "C:       /              12 PiB  4.0 PiB   67%    1023 B\n"
            "D:       /mnt/gone  unreadable\n"
            "E:       -\n");
}

// --all: after the drives, each other file system once, by its shortest mount point, its drive
// column empty; those without blocks left out, those that do not answer shown so; nothing
// the drives already show.
TEST(DriveListing, AllAddsEveryOtherFileSystemOnce) {
  ScriptedHost host;
  host.disks[0] = Drive(1000, 500);
  host.disks[3] = Drive(1000, 500);
  host.details[0] = Told(0, std::nullopt, "ext4", "/dev/vda", "/");
  host.details[3] = host.details[0];
  host.mounts["/dev/shm"] = Told(0, std::nullopt, "tmpfs", "tmpfs", "/dev/shm");
  host.mounts["/dev/shm"].answer = Drive(4096, 4096);
  host.mounts["/proc"] = Told(0, std::nullopt, "proc", "proc", "/proc");
  host.mounts["/proc"].answer = Drive(0, 0);
  std::vector<MountInfoEntry> mounts = {
      {makedev(254, 0), "/"},          {makedev(0, 5), "/dev/shm"},
      {makedev(0, 22), "/proc"},       {makedev(0, 5), "/srv/shm/copy"},
      {makedev(254, 0), "/srv/bound"}, {makedev(0, 40), "/mnt/hung"},
  };
  // A drive mapped to a mount point that does not answer: its mount is not listed again.
  host.mounts["/mnt/hung-drive"] = DriveDetails{};
  host.mounts["/mnt/hung-drive"].answer.SectorsPerCluster = kRejectedDrive;
  mounts.push_back({makedev(0, 41), "/mnt/hung-drive"});
  DriveTable table{{"/work", "", "", "/", "", "/mnt/hung-drive"}};
  EXPECT_EQ(DriveListing(table, host, {.exact_bytes = true, .other_mounts = &mounts}),
            "Drive    Path               Capacity  Free  Used  Reserved\n"
            "current  /work                  1000   500   50%         0\n"
            "A:       -\n"
            "B:       -\n"
            "C:       /                      1000   500   50%         0\n"
            "D:       -\n"
            "E:       /mnt/hung-drive  unreadable\n"
            "         /dev/shm               4096  4096    0%         0\n"
            "         /mnt/hung        unreadable\n");
  // Asked before the drives, without knowing what they show: "/" too, which then is not listed.
  EXPECT_EQ(host.mount_queries,
            (std::vector<std::string>{"/", "/dev/shm", "/proc", "/mnt/hung", "/mnt/hung-drive"}));

  const auto json = nlohmann::json::parse(DriveListingJson(table, host, &mounts));
  ASSERT_EQ(json.size(), 8u) << json.dump();
  EXPECT_EQ(json[0]["kind"], "drive");
  EXPECT_EQ(json[6]["kind"], "mount");
  EXPECT_TRUE(json[6]["letter"].is_null());
  EXPECT_EQ(json[6]["path"], "/dev/shm");
  EXPECT_EQ(json[6]["capacity"], 4096);
  EXPECT_EQ(json[7]["path"], "/mnt/hung");
  EXPECT_FALSE(json[7]["readable"]);
  // Without --all the objects have no kind, as before.
  EXPECT_FALSE(nlohmann::json::parse(DriveListingJson(table, host))[0].contains("kind"));
}

// For scripts: the same figures as JSON, every kind of drive, numbers beyond 32 bits exact.
TEST(DriveListingJson, ShowsEveryDriveWithExactFigures) {
  ScriptedHost host;
  host.disks[0] = Drive(1457664, 1213952);
  host.disks[3] = DiskAnswer{.SectorsPerCluster = 1,
                             .FreeClusters = 1ull << 40,
                             .BytesPerSector = 4096,
                             .TotalClusters = 3ull << 40};
  host.disks[5] = Drive(0, 0);
  // The details where the host tells them: a file system with inodes, one of no capacity (E),
  // which the chart does not take but whose mount is told, and none told for C; a rejected drive
  // (D) has none whatever is told.
  host.details[0] = Told(8192, std::pair{1000, 250}, "ext4", "/dev/sda1", "/");
  host.details[4] = host.details[0];
  host.details[5] = Told(0, std::nullopt, "proc", "proc", "/empty");
  DriveTable table{{"/work", "", "", "/", "/mnt/gone", "/empty"}};
  const std::string json = DriveListingJson(table, host);
  constexpr char kNoDetails[] =
      R"("type":null,"source":null,"mount_point":null,"reserved":null,"inodes":null,)"
      R"("free_inodes":null})";
  EXPECT_EQ(json,
            std::string("[\n") +
                R"({"letter":null,"path":"/work","readable":true,"capacity":1457664,)"
                R"("free":1213952,"used":243712,"used_percent":17,"type":"ext4",)"
                R"("source":"/dev/sda1","mount_point":"/","reserved":8192,"inodes":1000,)"
                R"("free_inodes":250},)"
                "\n"
                R"({"letter":"A","path":null,"readable":false,"capacity":null,"free":null,)"
                R"("used":null,"used_percent":null,)" +
                kNoDetails +
                ",\n"
                R"({"letter":"B","path":null,"readable":false,"capacity":null,"free":null,)"
                R"("used":null,"used_percent":null,)" +
                kNoDetails +
                ",\n"
                R"({"letter":"C","path":"/","readable":true,"capacity":13510798882111488,)"
                R"("free":4503599627370496,"used":9007199254740992,"used_percent":67,)" +
                kNoDetails +
                ",\n"
                R"({"letter":"D","path":"/mnt/gone","readable":false,"capacity":null,)"
                R"("free":null,"used":null,"used_percent":null,)" +
                kNoDetails +
                ",\n"
                R"({"letter":"E","path":"/empty","readable":false,"capacity":null,"free":null,)"
                R"("used":null,"used_percent":null,"type":"proc","source":"proc",)"
                R"("mount_point":"/empty","reserved":null,"inodes":null,"free_inodes":null})"
                "\n]\n");
  EXPECT_EQ(host.disk_queries, (std::vector<uint8_t>{0, 3, 4, 5}));
}

// A path is any bytes but a NUL: control characters, quotes and backslashes are escaped, UTF-8
// passes, and bytes that are no UTF-8 become U+FFFD, so a JSON reader always takes the output.
TEST(DriveListingJson, EscapesEveryPath) {
  struct Case {
    std::string path;
    std::string shown;  // as the JSON text spells it
    std::string read;   // as a JSON reader gets it back
  };
  const std::vector<Case> cases = {
      {"/mnt/a\"b\\c", R"("/mnt/a\"b\\c")", "/mnt/a\"b\\c"},
      {"/mnt/line\nbreak\ttab\r", R"("/mnt/line\nbreak\ttab\r")", "/mnt/line\nbreak\ttab\r"},
      {"/mnt/\x01\x1b[31m\x1f", R"("/mnt/\u0001\u001b[31m\u001f")", "/mnt/\x01\x1b[31m\x1f"},
      {"/mnt/caf\xc3\xa9 \xe2\x96\xba", "\"/mnt/caf\xc3\xa9 \xe2\x96\xba\"",
       "/mnt/caf\xc3\xa9 \xe2\x96\xba"},
      {"/mnt/latin1-\xe9", "\"/mnt/latin1-\xef\xbf\xbd\"", "/mnt/latin1-\xef\xbf\xbd"},
      // C1 controls, which a terminal showing the output would obey: escaped, read back the same.
      {"/mnt/\xc2\x9d"
       "0;T\xc2\x9c",
       R"("/mnt/\u009d0;T\u009c")",
       "/mnt/\xc2\x9d"
       "0;T\xc2\x9c"},
      {"/mnt/\xc2\x80\xc2\xa0", "\"/mnt/\\u0080\xc2\xa0\"", "/mnt/\xc2\x80\xc2\xa0"},
  };
  for (const Case& c : cases) {
    ScriptedHost host;
    host.disks[1] = Drive(1024, 512);
    DriveTable table{{"", c.path, "", "", "", ""}};
    const std::string json = DriveListingJson(table, host);
    EXPECT_NE(json.find("\"path\":" + c.shown + ","), std::string::npos) << json;
    auto parsed = nlohmann::json::parse(json, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << json;
    ASSERT_EQ(parsed.size(), 6u);
    EXPECT_EQ(parsed[1]["path"], c.read);
    EXPECT_EQ(parsed[1]["used_percent"], 50);
  }
}

}  // namespace
}  // namespace murvex::testing
