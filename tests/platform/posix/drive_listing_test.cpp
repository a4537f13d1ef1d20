#include "platform/posix/drive_listing.h"

#include <gtest/gtest.h>

#include "support/scripted_host.h"

namespace murvex::testing {
namespace {

// The listing over scripted answers: its layout and its arithmetic, for counts far beyond 32 bits.
TEST(DriveListing, ShowsEveryDriveWithExactFigures) {
  ScriptedHost host;
  host.disks[0] = Drive(1457664, 1213952);
  host.disks[3] = DiskAnswer{.SectorsPerCluster = 1,
                             .FreeClusters = 1ull << 40,
                             .BytesPerSector = 4096,
                             .TotalClusters = 3ull << 40};
  // D has a path, but the service rejects it.
  DriveTable table{{"/work", "", "", "/", "/mnt/gone", ""}};
  EXPECT_EQ(DriveListing(table, host),
            "Drive    Path                Capacity              Free  Used\n"
            "current  /work                1457664           1213952   17%\n"
            "A:       -\n"
            "B:       -\n"
            "C:       /          13510798882111488  4503599627370496   67%\n"
            "D:       /mnt/gone         unreadable\n"
            "E:       -\n");
  // Drives without a path are not asked.
  EXPECT_EQ(host.disk_queries, (std::vector<uint8_t>{0, 3, 4}));
}

TEST(DriveListing, UsedShareIsRoundedToTheNearestPerCent) {
  ScriptedHost host;
  host.disks[1] = Drive(1000, 5);    // 99.5 % used: 100
  host.disks[2] = Drive(1000, 996);  // 0.4 % used: 0
  host.disks[3] = Drive(0, 0);       // no capacity: no share
  DriveTable table{{"", "/a", "/b", "/c", "", ""}};
  EXPECT_EQ(DriveListing(table, host),
            "Drive    Path  Capacity  Free  Used\n"
            "current  -\n"
            "A:       /a        1000     5  100%\n"
            "B:       /b        1000   996    0%\n"
            "C:       /c           0     0     -\n"
            "D:       -\n"
            "E:       -\n");
}

// A path with a newline or an escape keeps the table whole and sends the terminal nothing.
TEST(DriveListing, ControlCharactersInAPathAreEscaped) {
  ScriptedHost host;
  host.disks[1] = Drive(1000, 5);
  DriveTable table{{"", "/mnt/a\nb\x1b[2J", "", "", "", ""}};
  EXPECT_EQ(DriveListing(table, host),
            "Drive    Path            Capacity  Free  Used\n"
            "current  -\n"
            "A:       /mnt/a\\nb\\e[2J      1000     5  100%\n"
            "B:       -\n"
            "C:       -\n"
            "D:       -\n"
            "E:       -\n");
}

}  // namespace
}  // namespace murvex::testing
