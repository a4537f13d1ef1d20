// Any text as the mount table, through the drive table. Devices come from the text itself (a
// source under /dev/ gets one of a few device numbers from its name), so the run touches no real
// file. Beyond the sanitizers' checks: D and E are at most two mount points of block devices,
// never "/", and the fixed drives stay where they are. The same text as /proc/self/mountinfo, for
// --all: the mount points chosen are the table's own, one for each device, none of the devices
// taken.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives/drive_table.h"
#include "platform/drives/other_mounts.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<murvex::MountEntry> entries = murvex::ParseMountTable(text);
  for (murvex::MountEntry& entry : entries) {
    if (entry.source.starts_with("/dev/")) {
      entry.device = static_cast<dev_t>(std::hash<std::string>{}(entry.source) % 5);
    }
  }
  const std::vector<std::string> others = murvex::OtherDrivePaths(entries);
  Require(others.size() <= 2);
  for (const std::string& path : others) {
    Require(path != "/");
    bool found = false;
    for (const murvex::MountEntry& entry : entries) {
      found = found || (entry.mount_point == path && entry.device);
    }
    Require(found);
  }
  const murvex::DriveTable table = murvex::BuildDriveTable({}, entries, "/work");
  Require(table.paths[0] == "/work" && table.paths[3] == "/");
  Require(table.paths[1].empty() && table.paths[2].empty());

  const std::vector<murvex::MountInfoEntry> lines = murvex::ParseMountInfo(text);
  const std::vector<dev_t> taken = {lines.empty() ? dev_t{0} : lines.front().device};
  const std::vector<std::string> chosen = murvex::OtherMountPoints(lines, taken);
  std::vector<dev_t> devices;
  for (const std::string& mount_point : chosen) {
    dev_t device = 0;
    Require(murvex::DeviceMountedOn(lines, mount_point, device));
    Require(device != taken.front());
    for (dev_t other : devices) Require(other != device);
    devices.push_back(device);
  }
  return 0;
}
