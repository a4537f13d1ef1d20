#include "platform/drives/drive_listing.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/characters/byte_units.h"
#include "platform/characters/printable.h"
#include "platform/dos/disk_bytes.h"

namespace murvex {

namespace {

// What the free-space service says of one drive of the table.
struct DriveFigures {
  std::string name;  // "current", "A:" to "E:"; empty for a mount that is no drive
  std::optional<char> letter;
  std::string path;  // empty: no drive
  bool readable = false;
  uint64_t capacity = 0;
  uint64_t free = 0;
  uint64_t used = 0;
  std::optional<unsigned> used_percent;  // none without capacity
  DriveDetails details;                  // details.known: what the listing tells beyond them
};

// Used bytes in whole per cent of the capacity, to the nearest; exact for any 64-bit counts.
std::optional<unsigned> UsedPercent(uint64_t total, uint64_t used) {
  __extension__ typedef unsigned __int128 Wide;
  if (total == 0) return std::nullopt;
  return static_cast<unsigned>((Wide{used} * 200 + total) / (Wide{total} * 2));
}

// The figures of an answer, as the chart reads them.
void TakeAnswer(DriveFigures& drive) {
  const DiskAnswer& answer = drive.details.answer;
  if (answer.SectorsPerCluster == kRejectedDrive) return;
  // The chart's own figures for the drive; a file system of no bytes (a pseudo file system such
  // as /proc) is one the chart does not take.
  const DiskBytes bytes = BytesOfAnswers(answer, answer);
  if (bytes.total == 0) return;
  drive.readable = true;
  drive.capacity = bytes.total;
  drive.free = bytes.free;
  drive.used = bytes.used;
  drive.used_percent = UsedPercent(drive.capacity, drive.used);
}

DriveFigures FiguresOf(const DriveTable& table, Host& host, uint8_t number) {
  DriveFigures drive;
  if (number == 0) {
    drive.name = "current";
  } else {
    drive.letter = static_cast<char>('A' + number - 1);
    drive.name = std::string(1, *drive.letter) + ":";
  }
  drive.path = table.paths[number];
  if (drive.path.empty()) return drive;
  drive.details = host.QueryDriveDetails(number);
  TakeAnswer(drive);
  return drive;
}

// The mounts that may be listed beside the drives: each file system once, whatever the drives are.
struct MountAnswers {
  std::vector<std::string> mount_points;
  std::vector<DriveDetails> details;  // one for each, in order
};

// The file systems of `mounts` that no drive stands for, each once, as disk tools list them: those
// that have blocks, and those that did not answer (they may have).
void AddOtherMounts(std::vector<DriveFigures>& drives, const std::vector<MountInfoEntry>& mounts,
                    MountAnswers& answers) {
  std::vector<dev_t> taken;
  for (const DriveFigures& drive : drives) {
    dev_t device = 0;
    if (drive.details.known && DeviceMountedOn(mounts, drive.details.mount_point, device))
      taken.push_back(device);
  }
  const std::vector<std::string> wanted = OtherMountPoints(mounts, taken);
  for (size_t i = 0; i < answers.mount_points.size() && i < answers.details.size(); ++i) {
    if (std::find(wanted.begin(), wanted.end(), answers.mount_points[i]) == wanted.end()) continue;
    // A drive that did not answer tells no mount, but one given as the mount point is that mount.
    const bool a_drive = std::any_of(drives.begin(), drives.end(), [&](const DriveFigures& drive) {
      return !drive.name.empty() && drive.path == answers.mount_points[i];
    });
    if (a_drive) continue;
    DriveFigures mount;
    mount.path = answers.mount_points[i];
    mount.details = std::move(answers.details[i]);
    TakeAnswer(mount);
    // Answered with no blocks: a file system of the kernel's (proc, sysfs, cgroups), which holds
    // no files.
    if (mount.details.answer.SectorsPerCluster != kRejectedDrive && !mount.readable) continue;
    drives.push_back(std::move(mount));
  }
}

// The current drive first, then A to E, each asked once; then, with `mounts`, the other mounted
// file systems. Those are asked first, before it is known which the drives show, so that the host
// can ask them and the drives side by side, within one time.
std::vector<DriveFigures> AllDrives(const DriveTable& table, Host& host,
                                    const std::vector<MountInfoEntry>* mounts) {
  MountAnswers answers;
  if (mounts != nullptr) {
    answers.mount_points = OtherMountPoints(*mounts, {});
    answers.details = host.QueryMountDetails(answers.mount_points);
  }
  std::vector<DriveFigures> drives;
  for (uint8_t number = 0; number <= 5; ++number) drives.push_back(FiguresOf(table, host, number));
  if (mounts != nullptr) AddOtherMounts(drives, *mounts, answers);
  return drives;
}

struct Row {
  std::string drive, path, capacity, free, used, reserved;
};

Row RowOf(const DriveFigures& drive, bool exact_bytes) {
  Row row{drive.name, drive.path.empty() ? "-" : Printable(drive.path), "", "", "", ""};
  if (drive.path.empty()) return row;
  if (!drive.readable) {
    row.capacity = "unreadable";
    return row;
  }
  auto size = [exact_bytes](uint64_t bytes) {
    return exact_bytes ? std::to_string(bytes) : ReadableBytes(bytes);
  };
  row.capacity = size(drive.capacity);
  row.free = size(drive.free);
  row.used = drive.used_percent ? std::to_string(*drive.used_percent) + "%" : "-";
  row.reserved = drive.details.known ? size(drive.details.reserved_bytes) : "-";
  return row;
}

nlohmann::ordered_json JsonOf(const DriveFigures& drive, bool with_kind) {
  using Json = nlohmann::ordered_json;
  Json object;
  object["letter"] = drive.letter ? Json(std::string(1, *drive.letter)) : Json();
  object["path"] = drive.path.empty() ? Json() : Json(drive.path);
  object["readable"] = drive.readable;
  object["capacity"] = drive.readable ? Json(drive.capacity) : Json();
  object["free"] = drive.readable ? Json(drive.free) : Json();
  object["used"] = drive.readable ? Json(drive.used) : Json();
  object["used_percent"] = drive.used_percent ? Json(*drive.used_percent) : Json();
  // After the fields of old, so that scripts reading those keep working.
  const DriveDetails& details = drive.details;
  const bool known = drive.readable && details.known;
  // The mount is told of every drive that answered, even one the chart does not take.
  const bool answered = details.known && details.answer.SectorsPerCluster != kRejectedDrive;
  auto text = [&](const std::string& value) {
    return answered && !value.empty() ? Json(value) : Json();
  };
  object["type"] = text(details.type);
  object["source"] = text(details.source);
  object["mount_point"] = text(details.mount_point);
  object["reserved"] = known ? Json(details.reserved_bytes) : Json();
  object["inodes"] = known && details.has_inodes ? Json(details.inodes) : Json();
  object["free_inodes"] = known && details.has_inodes ? Json(details.free_inodes) : Json();
  // With other mounts, which row is which; without, the objects stay as scripts know them.
  if (with_kind) object["kind"] = drive.name.empty() ? "mount" : "drive";
  return object;
}

// The C1 controls (U+0080 to U+009F, UTF-8 C2 80 to C2 9F), which the JSON library leaves as they
// are, escaped as \u0080...: a terminal that shows the JSON would take them as commands. In valid
// UTF-8 a C2 byte always starts a character, so the text can be searched byte by byte.
std::string EscapeC1(const std::string& json) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(json.size());
  for (size_t i = 0; i < json.size(); ++i) {
    const auto next = i + 1 < json.size() ? static_cast<unsigned char>(json[i + 1]) : 0U;
    if (static_cast<unsigned char>(json[i]) == 0xC2 && next >= 0x80 && next <= 0x9F) {
      out += "\\u00";
      out += kHex[next >> 4];
      out += kHex[next & 15U];
      ++i;
    } else {
      out += json[i];
    }
  }
  return out;
}

}  // namespace

std::string DriveListing(const DriveTable& table, Host& host, const ListingChoice& choice) {
  std::vector<Row> rows = {{"Drive", "Path", "Capacity", "Free", "Used", "Reserved"}};
  for (const DriveFigures& drive : AllDrives(table, host, choice.other_mounts)) {
    rows.push_back(RowOf(drive, choice.exact_bytes));
  }
  size_t widths[6] = {};
  for (const Row& row : rows) {
    const std::string* cells[] = {&row.drive, &row.path, &row.capacity,
                                  &row.free,  &row.used, &row.reserved};
    for (size_t i = 0; i < 6; ++i) widths[i] = std::max(widths[i], cells[i]->size());
  }
  // Names to the left, numbers to the right, two blanks between columns, no trailing blanks.
  std::string out;
  for (const Row& row : rows) {
    std::string line = row.drive + std::string(widths[0] - row.drive.size() + 2, ' ') + row.path;
    if (!row.capacity.empty()) {
      line += std::string(widths[1] - row.path.size(), ' ');
      const std::string* numbers[] = {&row.capacity, &row.free, &row.used, &row.reserved};
      for (size_t i = 0; i < 4; ++i) {
        line += std::string(widths[2 + i] - numbers[i]->size() + 2, ' ') + *numbers[i];
      }
    }
    // The header says what the sizes count in.
    if (&row == &rows.front() && !choice.exact_bytes) line += "  " + std::string(kBinaryUnitsNote);
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

std::string DriveListingJson(const DriveTable& table, Host& host,
                             const std::vector<MountInfoEntry>* other_mounts) {
  std::string out = "[\n";
  bool first = true;
  for (const DriveFigures& drive : AllDrives(table, host, other_mounts)) {
    if (!first) out += ",\n";
    first = false;
    // Paths are bytes: what is not UTF-8 becomes U+FFFD, so the output stays valid JSON.
    out += EscapeC1(JsonOf(drive, other_mounts != nullptr)
                        .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  }
  return out + "\n]\n";
}

}  // namespace murvex
