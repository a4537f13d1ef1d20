#include "platform/drives/drive_listing.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/characters/printable.h"

namespace murvex {

namespace {

// Products of two 64-bit counts, exact.
__extension__ typedef unsigned __int128 Wide;

// What the free-space service says of one drive of the table.
struct DriveFigures {
  std::string name;  // "current", "A:" to "E:"
  std::optional<char> letter;
  std::string path;  // empty: no drive
  bool readable = false;
  Wide capacity = 0;
  Wide free = 0;
  Wide used = 0;
  std::optional<unsigned> used_percent;  // none without capacity
};

// Used bytes in whole per cent of the capacity, to the nearest; exact for any 64-bit counts.
std::optional<unsigned> UsedPercent(Wide total, Wide used) {
  if (total == 0) return std::nullopt;
  return static_cast<unsigned>((used * 200 + total) / (total * 2));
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
  DiskAnswer answer = host.QueryFreeSpace(number);
  if (answer.SectorsPerCluster == kRejectedDrive) return drive;
  drive.readable = true;
  Wide cluster = static_cast<Wide>(answer.SectorsPerCluster) * answer.BytesPerSector;
  drive.capacity = cluster * answer.TotalClusters;
  drive.free = cluster * answer.FreeClusters;
  drive.used = drive.free > drive.capacity ? 0 : drive.capacity - drive.free;
  drive.used_percent = UsedPercent(drive.capacity, drive.used);
  return drive;
}

// The current drive first, then A to E, each asked once.
std::vector<DriveFigures> AllDrives(const DriveTable& table, Host& host) {
  std::vector<DriveFigures> drives;
  for (uint8_t number = 0; number <= 5; ++number) drives.push_back(FiguresOf(table, host, number));
  return drives;
}

std::string Digits(Wide value) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  return text;
}

struct Row {
  std::string drive, path, capacity, free, used;
};

Row RowOf(const DriveFigures& drive) {
  Row row{drive.name, drive.path.empty() ? "-" : Printable(drive.path), "", "", ""};
  if (drive.path.empty()) return row;
  if (!drive.readable) {
    row.capacity = "unreadable";
    return row;
  }
  row.capacity = Digits(drive.capacity);
  row.free = Digits(drive.free);
  row.used = drive.used_percent ? std::to_string(*drive.used_percent) + "%" : "-";
  return row;
}

// JSON numbers here are 64-bit: a count beyond that (no real file system has one) saturates, as
// the chart's counts do.
nlohmann::ordered_json Count(Wide value) {
  constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();
  return value > kMost ? kMost : static_cast<uint64_t>(value);
}

nlohmann::ordered_json JsonOf(const DriveFigures& drive) {
  using Json = nlohmann::ordered_json;
  Json object;
  object["letter"] = drive.letter ? Json(std::string(1, *drive.letter)) : Json();
  object["path"] = drive.path.empty() ? Json() : Json(drive.path);
  object["readable"] = drive.readable;
  object["capacity"] = drive.readable ? Count(drive.capacity) : nullptr;
  object["free"] = drive.readable ? Count(drive.free) : nullptr;
  object["used"] = drive.readable ? Count(drive.used) : nullptr;
  object["used_percent"] = drive.used_percent ? Json(*drive.used_percent) : Json();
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

std::string DriveListing(const DriveTable& table, Host& host) {
  std::vector<Row> rows = {{"Drive", "Path", "Capacity", "Free", "Used"}};
  for (const DriveFigures& drive : AllDrives(table, host)) rows.push_back(RowOf(drive));
  size_t widths[5] = {};
  for (const Row& row : rows) {
    const std::string* cells[] = {&row.drive, &row.path, &row.capacity, &row.free, &row.used};
    for (size_t i = 0; i < 5; ++i) widths[i] = std::max(widths[i], cells[i]->size());
  }
  // Names to the left, numbers to the right, two blanks between columns, no trailing blanks.
  std::string out;
  for (const Row& row : rows) {
    std::string line = row.drive + std::string(widths[0] - row.drive.size() + 2, ' ') + row.path;
    if (!row.capacity.empty()) {
      line += std::string(widths[1] - row.path.size(), ' ');
      const std::string* numbers[] = {&row.capacity, &row.free, &row.used};
      for (size_t i = 0; i < 3; ++i) {
        line += std::string(widths[2 + i] - numbers[i]->size() + 2, ' ') + *numbers[i];
      }
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

std::string DriveListingJson(const DriveTable& table, Host& host) {
  std::string out = "[\n";
  bool first = true;
  for (const DriveFigures& drive : AllDrives(table, host)) {
    if (!first) out += ",\n";
    first = false;
    // Paths are bytes: what is not UTF-8 becomes U+FFFD, so the output stays valid JSON.
    out += EscapeC1(
        JsonOf(drive).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  }
  return out + "\n]\n";
}

}  // namespace murvex
