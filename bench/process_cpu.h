// How much processor time a process has used, from /proc.
#pragma once

#include <sys/types.h>

namespace murvex::bench {

// User and system time of `pid` so far, in seconds; negative when it cannot be read.
double CpuSeconds(pid_t pid);

}  // namespace murvex::bench
