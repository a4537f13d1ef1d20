/*
 * Follows drive paths from the text of a mount table to the finished table of six: the current
 * directory, then A to E. Parsed entries carry source, mount point and type; the choice of D and E
 * also needs device numbers, which the made-up entries here supply. BuildDriveTable joins that
 * choice with the user's mappings, while BuildDriveTableLater leaves D and E open until
 * FindOtherDrives fills them. The tests that pass no mounts run against the machine's own.
 */
#include "platform/drives/drive_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace murvex::testing {
namespace {

TEST(MountTable, ReadsSourcePointAndTypeAndUndoesEscapes) {
  // Six of the eight lines count: the one with two fields and the empty one are dropped. Three
  // octal digits after a backslash are undone, \040 to a space and \134 to a backslash, but \0oc
  // stays as it is. Runs of blanks and tabs separate fields, and the last line needs neither the
  // options nor a newline.
  auto entries = ParseMountTable(
      "/dev/sda1 / ext4 rw,relatime 0 0\n"
      "/dev/sdb1 /media/My\\040Disk vfat rw 0 0\n"
      "server:/x /mnt/back\\134slash nfs4 rw 0 0\n"
      "short line\n"
      "\n"
      "tmpfs /not\\0octal tmpfs rw 0 0\n"
      "  none\t/tabbed   proc rw 0 0\r\n"
      "last /unterminated tmpfs");
  // Stops here on a wrong count, since the indexes below would read past the end.
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[0].source, "/dev/sda1");
  EXPECT_EQ(entries[0].mount_point, "/");
  EXPECT_EQ(entries[0].type, "ext4");
  EXPECT_EQ(entries[1].mount_point, "/media/My Disk");
  EXPECT_EQ(entries[2].mount_point, "/mnt/back\\slash");
  EXPECT_EQ(entries[3].mount_point, "/not\\0octal");
  EXPECT_EQ(entries[4].source, "none");
  EXPECT_EQ(entries[4].mount_point, "/tabbed");
  EXPECT_EQ(entries[4].type, "proc");
  EXPECT_EQ(entries[5].mount_point, "/unterminated");
  EXPECT_EQ(entries[5].type, "tmpfs");
  // Parsing the text sets no device number, even for a source under /dev.
  EXPECT_FALSE(entries[0].device.has_value());
}

// Every entry has the same source, so the cases show that the device number alone tells one drive
// from another.
MountEntry Block(const char* point, dev_t device) {
  return MountEntry{.source = "/dev/x", .mount_point = point, .type = "ext4", .device = device};
}
// Without a device number an entry can become neither D nor E.
MountEntry Pseudo(const char* point) {
  return MountEntry{.source = "tmpfs", .mount_point = point, .type = "tmpfs", .device = {}};
}

struct OtherDrivesCase {
  const char* name;
  std::vector<MountEntry> mounts;
  std::vector<std::string> expected;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const OtherDrivesCase& c, std::ostream* out) { *out << c.name; }

class OtherDrives : public ::testing::TestWithParam<OtherDrivesCase> {};

TEST_P(OtherDrives, AreTheFirstTwoOtherBlockDevicesInOrder) {
  EXPECT_EQ(OtherDrivePaths(GetParam().mounts), GetParam().expected);
}

// The device mounted at / is left out, and of several mounts there the last one counts: with
// device 1 and then 5 at /, /x on device 1 is taken and /y on device 5 is not. A root without a
// device excludes nothing.
INSTANTIATE_TEST_SUITE_P(
    DriveTable, OtherDrives,
    ::testing::ValuesIn(std::vector<OtherDrivesCase>{
        {"None", {Pseudo("/proc"), Block("/", 1)}, {}},
        {"InTableOrder", {Block("/", 1), Block("/home", 2), Block("/boot", 3)}, {"/home", "/boot"}},
        {"OnlyTwo", {Block("/a", 2), Block("/b", 3), Block("/c", 4)}, {"/a", "/b"}},
        {"PseudoFileSystemsLeftOut", {Pseudo("/run"), Block("/srv", 2), Pseudo("/tmp")}, {"/srv"}},
        {"OnePerDevice",
         {Block("/data", 2), Block("/data/bind", 2), Block("/more", 3)},
         {"/data", "/more"}},
        {"RootDeviceIsC", {Block("/", 1), Block("/var/lib/bind", 1), Block("/home", 2)}, {"/home"}},
        {"LaterRootMountCounts",
         {Block("/", 1), Block("/", 5), Block("/x", 1), Block("/y", 5)},
         {"/x"}},
        {"RootNotOnABlockDevice",
         {Pseudo("/"), Block("/etc/hosts", 2), Block("/z", 3)},
         {"/etc/hosts", "/z"}},
    }),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(DriveTable, StandardLettersAndMappings) {
  std::vector<MountEntry> mounts = {Block("/", 1), Block("/home", 2), Block("/srv", 3)};
  DriveTable plain = BuildDriveTable({}, mounts, "/work");
  EXPECT_EQ(plain.paths, (std::array<std::string, 6>{"/work", "", "", "/", "/home", "/srv"}));

  // The later mapping of A wins, and a relative path is kept as given. Mapping D replaces /home
  // without moving it on, so E is still /srv.
  DriveTable mapped = BuildDriveTable(
      {{'A', "/mnt/floppy"}, {'D', "/tmp"}, {'A', "/media/usb"}, {'C', "rel"}}, mounts, "/work");
  EXPECT_EQ(mapped.paths,
            (std::array<std::string, 6>{"/work", "/media/usb", "", "rel", "/tmp", "/srv"}));
}

TEST(DriveTable, OfThisMachine) {
  char directory[4096];
  ASSERT_NE(getcwd(directory, sizeof directory), nullptr);
  // D and E depend on the machine's mounts and are not checked here.
  DriveTable table = BuildDriveTable({{'B', "/tmp"}});
  EXPECT_EQ(table.paths[0], directory);
  EXPECT_EQ(table.paths[1], "");
  EXPECT_EQ(table.paths[2], "/tmp");
  EXPECT_EQ(table.paths[3], "/");
}

// D and E are found only when asked for, and then as the whole table would have them: the mount
// table's sources take a child, which a run of C or the current drive need not pay for.
TEST(DriveTable, DAndEAreFoundWhenAskedForAsTheWholeTableHasThem) {
  for (const std::vector<DriveMapping>& mappings :
       {std::vector<DriveMapping>{}, std::vector<DriveMapping>{{'D', "/tmp"}},
        std::vector<DriveMapping>{{'E', "/tmp"}, {'B', "/srv"}}}) {
    DriveTable later = BuildDriveTableLater(mappings);
    EXPECT_TRUE(later.others_pending);
    // Only the list of two mappings names E, so its path is there at once; in the other rounds it
    // stays empty until FindOtherDrives. That call must keep mapped letters as they are, or the
    // comparison with the whole table fails.
    EXPECT_EQ(later.paths[5], mappings.size() == 2 ? "/tmp" : "");
    FindOtherDrives(later);
    EXPECT_FALSE(later.others_pending);
    EXPECT_EQ(later.paths, BuildDriveTable(mappings).paths) << mappings.size() << " mappings";
  }
  DriveTable both = BuildDriveTableLater({{'D', "/tmp"}, {'E', "/srv"}});
  EXPECT_FALSE(both.others_pending) << "nothing left to find";
}

}  // namespace
}  // namespace murvex::testing
