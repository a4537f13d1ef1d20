// The text of --drives: every drive of the table with its path and the figures the program would
// be given for it, for people or, as JSON, for scripts.
#pragma once

#include <string>

#include "platform/drives/drive_table.h"
#include "platform/seams/host.h"

namespace murvex {

// One line a drive, the current drive first, then A to E: the letter, the path ("-" for no
// drive; control characters escaped, see Printable), the capacity and the free bytes as the
// free-space service answers them, the used share in whole per cent, and the bytes reserved for
// root ("-" where not known); "unreadable" when the chart would not take the drive (the service
// rejects it, or its file system has no capacity).
std::string DriveListing(const DriveTable& table, Host& host);

// The same drives and figures for --drives --json: an array, one object a line, the current drive
// first (its "letter" null), then A to E: {"letter", "path", "readable", "capacity", "free",
// "used", "used_percent", "type", "source", "mount_point", "reserved", "inodes", "free_inodes"}.
// Bytes are exact numbers; "path" is null for no drive; "readable" is whether the chart would take
// the drive (a file system of no capacity it does not), the numbers are null when it would not;
// the mount's texts are null where the drive did not answer or the mount table has no line for
// it, the inodes where the file system counts none.
std::string DriveListingJson(const DriveTable& table, Host& host);

}  // namespace murvex
