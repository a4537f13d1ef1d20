// A whole file read into memory, for the files the kernel makes up as they are read (the mount
// tables), which ask no file system.
#pragma once

#include <string>

namespace murvex {

// The whole of the file at `path`; empty when it cannot be read. Plain reads: a stream would set
// up the C++ locale machinery for one table in every run.
std::string ReadWholeFile(const char* path);

}  // namespace murvex
