// Whether a snapshot's path can be written without a child: a regular file (or none yet) whose
// every step lies on a file system of this machine's own disks or memory, which cannot leave the
// program waiting for a server that does not answer.
#pragma once

#include <string>
#include <vector>

#include "platform/drives/drive_table.h"

namespace murvex {

// True when `path` (relative to the current folder, or absolute) reaches, link by link, a regular
// file or a name not yet taken in an existing folder, and each folder, link and the file on the
// way lies in a mount of `mounts` (the table's lines, later ones over earlier) whose type is a
// local one (ext4, xfs, btrfs, tmpfs, ...). A step is looked at only once its mount is known to be
// local. False for anything else: a network or FUSE mount on the way, a device, a FIFO, a socket,
// a missing folder.
// With `any_file`, the file at the end may be of any kind (a device, a FIFO): enough for a look
// at it with stat(), which waits on no reader.
bool LiesOnLocalFileSystems(const std::string& path, const std::vector<MountEntry>& mounts,
                            bool any_file = false);

// The same against this process's mount table; false when it cannot be read.
bool LiesOnLocalFileSystems(const std::string& path, bool any_file = false);

}  // namespace murvex
