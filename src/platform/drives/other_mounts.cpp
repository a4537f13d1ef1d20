/*
 * Turns mountinfo text into pairs of device and mount point, then answers two questions over them:
 * which device a mount point carries now, and which mount points remain to be listed beside the
 * taken devices. Both answers rest on the entries keeping the table's line order, since a later
 * line on a mount point covers an earlier one.
 */
#include "platform/drives/other_mounts.h"

#include "platform/drives/drive_table.h"

#include <sys/sysmacros.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>

namespace murvex {

namespace {

// Runs of blanks give no empty words. The views point into the caller's text and last only as long
// as it does.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (true) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string_view::npos) return words;
    const size_t end = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
}

}  // namespace

std::vector<MountInfoEntry> ParseMountInfo(std::string_view text) {
  // "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw,errors=continue"
  std::vector<MountInfoEntry> entries;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    const std::vector<std::string_view> words = Words(text.substr(0, end));
    // The clamp serves a last line without a newline, where end + 1 would reach past the text.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (words.size() < 5) continue;
    unsigned major_number = 0, minor_number = 0;
    const std::string numbers(words[2]);
    char rest = 0;
    // The %c catches trailing characters: "98:0" converts two items and passes, "98:0x" converts
    // three and the line is skipped.
    if (std::sscanf(numbers.c_str(), "%u:%u%c", &major_number, &minor_number, &rest) != 2) continue;
    entries.push_back(MountInfoEntry{.device = makedev(major_number, minor_number),
                                     .mount_point = UnescapeMountField(words[4])});
  }
  return entries;
}

bool DeviceMountedOn(const std::vector<MountInfoEntry>& entries, std::string_view mount_point,
                     dev_t& device) {
  bool found = false;
  for (const MountInfoEntry& entry : entries) {
    if (entry.mount_point != mount_point) continue;
    device = entry.device;
    found = true;
  }
  return found;
}

std::vector<std::string> OtherMountPoints(const std::vector<MountInfoEntry>& entries,
                                          const std::vector<dev_t>& taken) {
  // The lines still in sight: a later mount on the same point hides the earlier one.
  std::vector<const MountInfoEntry*> visible;
  for (size_t i = 0; i < entries.size(); ++i) {
    const bool hidden = std::any_of(
        entries.begin() + static_cast<ptrdiff_t>(i) + 1, entries.end(),
        [&](const MountInfoEntry& later) { return later.mount_point == entries[i].mount_point; });
    if (!hidden) visible.push_back(&entries[i]);
  }
  // Each device once, at the place of its first line, named by its shortest mount point.
  std::vector<const MountInfoEntry*> chosen;
  for (const MountInfoEntry* entry : visible) {
    if (std::find(taken.begin(), taken.end(), entry->device) != taken.end()) continue;
    auto same = std::find_if(chosen.begin(), chosen.end(), [&](const MountInfoEntry* other) {
      return other->device == entry->device;
    });
    // Replacing in place keeps the position of the device's first visible line: /mnt/data followed
    // by /data on the same device lists /data in the first one's place. On equal lengths the
    // earlier mount point stays.
    if (same == chosen.end()) {
      chosen.push_back(entry);
    } else if (entry->mount_point.size() < (*same)->mount_point.size()) {
      *same = entry;
    }
  }
  std::vector<std::string> mount_points;
  for (const MountInfoEntry* entry : chosen) mount_points.push_back(entry->mount_point);
  return mount_points;
}

}  // namespace murvex
