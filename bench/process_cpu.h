// What a process has cost so far, from /proc: processor time, wakeups, memory.
#pragma once

#include <sys/types.h>

namespace murvex::bench {

// User and system time of all of `pid`'s threads so far, in seconds, to the nanosecond the
// scheduler counts (schedstat); negative when it cannot be read.
double CpuSeconds(pid_t pid);
// How often the process's threads were switched off the processor so far (voluntary, as when
// going to sleep, and not): each sleep and wakeup counts once. Negative when it cannot be read.
long ContextSwitches(pid_t pid);
// The most resident memory the process has held (VmHWM), in KiB; negative when unknown.
long PeakResidentKib(pid_t pid);

}  // namespace murvex::bench
