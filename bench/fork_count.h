// How many processes a running program starts, seen by tracing it.
#pragma once

#include <sys/types.h>

#include <chrono>

namespace murvex::bench {

// Follows `pid` (a child of this process, or one it may trace) for `span` and returns how many
// processes and threads it started meanwhile (fork, vfork, clone), each stopped only for the
// moment it takes to count it; -1 when it cannot be traced. Its children are followed too.
int ForksDuring(pid_t pid, std::chrono::milliseconds span);

}  // namespace murvex::bench
