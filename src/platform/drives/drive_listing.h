// The text of --drives: every drive of the table with its path and the figures the program would
// be given for it, for people or, as JSON, for scripts.
#pragma once

#include <string>

#include <vector>

#include "platform/drives/drive_table.h"
#include "platform/drives/other_mounts.h"
#include "platform/seams/host.h"

namespace murvex {

// How the table is given.
struct ListingChoice {
  bool exact_bytes = false;  // the sizes in bytes, rather than in units of 1024 (--bytes)
  // --all: the mount table, from which the file systems that no drive stands for are added;
  // null: the drives alone.
  const std::vector<MountInfoEntry>* other_mounts = nullptr;
};

// One line a drive, the current drive first, then A to E: the letter, the path ("-" for no
// drive; control characters escaped, see Printable), the capacity and the free bytes as the
// free-space service answers them, the used share in whole per cent, and the bytes reserved for
// root ("-" where not known); "unreadable" when the chart would not take the drive (the service
// rejects it, or its file system has no capacity). The sizes are in KiB, MiB, ... (rounded up, one
// decimal below 10, as disk tools show them; the header says so), or exact. With other mounts, a
// line for each file system that has blocks (or did not answer) and no drive stands for, each once
// (see OtherMountPoints), its drive column empty and its path the mount point.
std::string DriveListing(const DriveTable& table, Host& host, const ListingChoice& choice = {});

// The same drives and figures for --drives --json: an array, one object a line, the current drive
// first (its "letter" null), then A to E: {"letter", "path", "readable", "capacity", "free",
// "used", "used_percent", "type", "source", "mount_point", "reserved", "inodes", "free_inodes"}.
// Bytes are exact numbers; "path" is null for no drive; "readable" is whether the chart would take
// the drive (a file system of no capacity it does not), the numbers are null when it would not;
// the mount's texts are null where the drive did not answer or the mount table has no line for
// it, the inodes where the file system counts none. With other mounts, their objects follow,
// "letter" null, and every object ends with "kind": "mount" for those, "drive" for the drives.
std::string DriveListingJson(const DriveTable& table, Host& host,
                             const std::vector<MountInfoEntry>* other_mounts = nullptr);

}  // namespace murvex
