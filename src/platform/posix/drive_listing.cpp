/*
 * Builds a plain-text table of the current directory and drives A to E with capacity, free bytes
 * and share used. DriveListing first collects a header and six rows as text, then measures the
 * columns and only then lays out the lines, since the widths depend on every row. DriveRow asks
 * the Host for a drive's figures and multiplies them out in 128 bits.
 */
#include "platform/posix/drive_listing.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/console/printable.h"

namespace murvex {

namespace {

// Products of two 64-bit counts, exact.
__extension__ typedef unsigned __int128 Wide;

struct Row {
  std::string drive, path, capacity, free, used;
};

// Used bytes in whole per cent of the capacity, to the nearest; exact for any 64-bit counts.
std::string UsedPercent(Wide total, Wide free) {
  if (total == 0) return "-";
  // Free above total would wrap around in unsigned arithmetic, so it counts as nothing used.
  Wide used = free > total ? 0 : total - free;
  // Adding half the divisor rounds to the nearest: total 1000 and free 335 give (665 * 200 + 1000)
  // / 2000 = 67.
  auto percent = static_cast<unsigned>((used * 200 + total) / (total * 2));
  return std::to_string(percent) + "%";
}

Row DriveRow(std::string drive, const std::string& path, Host& host, uint8_t number) {
  Row row{std::move(drive), path.empty() ? "-" : Printable(path), "", "", ""};
  // A drive without a path is not queried; its empty capacity makes DriveListing end the line
  // after the dash.
  if (path.empty()) return row;
  DiskAnswer answer = host.QueryFreeSpace(number);
  if (answer.SectorsPerCluster == kRejectedDrive) {
    row.capacity = "unreadable";
    return row;
  }
  Wide cluster = static_cast<Wide>(answer.SectorsPerCluster) * answer.BytesPerSector;
  Wide total = cluster * answer.TotalClusters;
  Wide free = cluster * answer.FreeClusters;
  auto digits = [](Wide value) {
    // std::to_string has no 128-bit overload; the do loop still gives "0" for zero.
    std::string text;
    do {
      text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
      value /= 10;
    } while (value != 0);
    return text;
  };
  row.capacity = digits(total);
  row.free = digits(free);
  row.used = UsedPercent(total, free);
  return row;
}

}  // namespace

std::string DriveListing(const DriveTable& table, Host& host) {
  std::vector<Row> rows = {{"Drive", "Path", "Capacity", "Free", "Used"}};
  rows.push_back(DriveRow("current", table.paths[0], host, 0));
  for (uint8_t number = 1; number <= 5; ++number) {
    rows.push_back(DriveRow(std::string(1, static_cast<char>('A' + number - 1)) + ":",
                            table.paths[number], host, number));
  }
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
    // An unreadable drive has empty free and used cells, whose padding is cut here.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

}  // namespace murvex
