// Which mount holds a drive's path, read from /proc/self/mountinfo's lines.
#include "platform/posix/drive_details.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <string>
#include <vector>

namespace murvex::testing {
namespace {

// A machine's mounts: the root, a data disk with a folder mounted below it, a tmpfs twice on the
// same point (the later one hides the earlier), a point with a blank in its name, a btrfs
// subvolume (its files report a device of their own), and /mnt/ab beside /mnt/a.
constexpr char kMountInfo[] =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "30 22 8:17 / /data rw,relatime shared:2 - xfs /dev/sdb1 rw\n"
    "31 30 0:40 / /data/cache rw - tmpfs cache rw,size=1024k\n"
    "32 22 0:41 / /run/user rw - tmpfs first rw\n"
    "33 22 0:42 / /run/user rw - tmpfs second rw\n"
    "34 22 0:43 / /media/usb\\040stick rw - vfat /dev/sdc1 rw\n"
    "35 22 0:44 /home /home rw - btrfs /dev/sdd1 rw,subvol=/home\n"
    "36 22 8:49 / /mnt/ab rw - ext4 /dev/sdd2 rw\n"
    "garbage line\n";

struct MountCase {
  const char* name;
  std::string path;
  dev_t device;
  bool found;
  std::string type, source, mount_point;
};

class FindMountTable : public ::testing::TestWithParam<MountCase> {};

TEST_P(FindMountTable, TakesTheDeepestMountOfTheDevice) {
  const MountCase& c = GetParam();
  DriveDetails details;
  EXPECT_EQ(FindMount(kMountInfo, c.path, c.device, details), c.found);
  EXPECT_EQ(details.type, c.type);
  EXPECT_EQ(details.source, c.source);
  EXPECT_EQ(details.mount_point, c.mount_point);
}

INSTANTIATE_TEST_SUITE_P(
    Mounts, FindMountTable,
    ::testing::Values(
        MountCase{"Root", "/etc/hosts", makedev(8, 1), true, "ext4", "/dev/sda1", "/"},
        MountCase{"MountPointItself", "/data", makedev(8, 17), true, "xfs", "/dev/sdb1", "/data"},
        MountCase{"BelowAMountBelowAMount", "/data/cache/x", makedev(0, 40), true, "tmpfs", "cache",
                  "/data/cache"},
        // A file of /data, not the cache: the device decides.
        MountCase{"DeviceBeforeDepth", "/data/cache", makedev(8, 17), true, "xfs", "/dev/sdb1",
                  "/data"},
        MountCase{"LaterMountHidesEarlier", "/run/user/1000", makedev(0, 42), true, "tmpfs",
                  "second", "/run/user"},
        MountCase{"EscapedBlank", "/media/usb stick/photo", makedev(0, 43), true, "vfat",
                  "/dev/sdc1", "/media/usb stick"},
        MountCase{"SubvolumeOfItsOwnDevice", "/home/user", makedev(0, 99), true, "btrfs",
                  "/dev/sdd1", "/home"},
        MountCase{"NameThatOnlyBeginsAlike", "/mnt/a/file", makedev(0, 99), true, "ext4",
                  "/dev/sda1", "/"},
        MountCase{"RelativePathIsHeldByNone", "data", makedev(8, 17), false, "", "", ""}),
    [](const ::testing::TestParamInfo<MountCase>& info) { return info.param.name; });

TEST(FindMount, AnEmptyTableHoldsNothing) {
  DriveDetails details;
  EXPECT_FALSE(FindMount("", "/", makedev(8, 1), details));
  EXPECT_EQ(details.mount_point, "");
}

}  // namespace
}  // namespace murvex::testing
