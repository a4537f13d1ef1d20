#include "platform/drives/other_mounts.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

namespace murvex::testing {
namespace {

TEST(MountInfo, ReadsTheDeviceAndTheMountPointOfEachLine) {
  const std::vector<MountInfoEntry> entries = ParseMountInfo(
      "22 1 254:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw\n"
      "30 22 0:5 / /dev/shm rw - tmpfs tmpfs rw\n"
      "31 22 0:5 /sub /mnt/a\\040b\\134c rw - tmpfs tmpfs rw\n"
      "garbage\n"
      "32 22 x:y / /bad rw - tmpfs tmpfs rw\n");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].device, makedev(254, 1));
  EXPECT_EQ(entries[0].mount_point, "/");
  EXPECT_EQ(entries[1].device, makedev(0, 5));
  EXPECT_EQ(entries[2].mount_point, "/mnt/a b\\c");
}

// One mount point for each file system, as disk tools list them, and none the drives show.
TEST(MountInfo, OtherMountPointsListEachFileSystemOnce) {
  const dev_t root = makedev(254, 1), shm = makedev(0, 5), data = makedev(8, 17);
  const dev_t hidden = makedev(0, 60), over = makedev(0, 61);
  const std::vector<MountInfoEntry> entries = {
      {root, "/"},
      {shm, "/srv/long/shm"},  // a bind mount first, the shorter mount later
      {data, "/data"},
      {shm, "/dev/shm"},
      {root, "/srv/root-again"},  // a bind mount of a drive's file system
      {hidden, "/mnt/x"},
      {over, "/mnt/x"},  // mounted over the one before, which is out of sight
      {data, "/dat2"},   // as long as the first: the first stays
  };
  EXPECT_EQ(OtherMountPoints(entries, {root}),
            (std::vector<std::string>{"/dev/shm", "/data", "/mnt/x"}));
  EXPECT_EQ(OtherMountPoints(entries, {}),
            (std::vector<std::string>{"/", "/dev/shm", "/data", "/mnt/x"}));
  dev_t device = 0;
  ASSERT_TRUE(DeviceMountedOn(entries, "/mnt/x", device));
  EXPECT_EQ(device, over);
  EXPECT_FALSE(DeviceMountedOn(entries, "/nowhere", device));
}

}  // namespace
}  // namespace murvex::testing
