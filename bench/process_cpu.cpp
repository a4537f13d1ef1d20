/*
 * Sums processor time and context switches over the threads in a process's /proc task directory,
 * and reads peak memory from the process's own status file. Each call reads /proc afresh. An empty
 * task list gives -1, which tells an unreadable process from an idle one.
 */
#include "process_cpu.h"

#include <dirent.h>

#include <fstream>
#include <string>
#include <vector>

namespace murvex::bench {

namespace {

std::vector<std::string> Tasks(pid_t pid) {
  std::vector<std::string> tasks;
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return tasks;
  while (dirent* entry = readdir(listing)) {
    // Leaves out . and .., which are not threads.
    if (entry->d_name[0] != '.') tasks.push_back(dir + "/" + entry->d_name);
  }
  closedir(listing);
  return tasks;
}

// The number after `key` in a /proc status file; -1 when absent.
long StatusField(const std::string& path, const std::string& key) {
  std::ifstream status(path);
  for (std::string line; std::getline(status, line);) {
    // Matching at the line's start keeps voluntary_ctxt_switches: from hitting the nonvoluntary
    // line; stol skips the blanks before the number and stops at a unit after it.
    if (line.starts_with(key)) return std::stol(line.substr(key.size()));
  }
  return -1;
}

}  // namespace

double CpuSeconds(pid_t pid) {
  const std::vector<std::string> tasks = Tasks(pid);
  if (tasks.empty()) return -1;
  unsigned long long ns = 0;
  for (const std::string& task : tasks) {
    std::ifstream schedstat(task + "/schedstat");
    unsigned long long on_cpu_ns = 0;
    // A thread that ended after the listing cannot be read and adds nothing.
    if (schedstat >> on_cpu_ns) ns += on_cpu_ns;
  }
  return static_cast<double>(ns) / 1e9;
}

long ContextSwitches(pid_t pid) {
  const std::vector<std::string> tasks = Tasks(pid);
  if (tasks.empty()) return -1;
  long switches = 0;
  for (const std::string& task : tasks) {
    const long voluntary = StatusField(task + "/status", "voluntary_ctxt_switches:");
    const long involuntary = StatusField(task + "/status", "nonvoluntary_ctxt_switches:");
    // The -1 of a missing field must not lower the sum.
    if (voluntary > 0) switches += voluntary;
    if (involuntary > 0) switches += involuntary;
  }
  return switches;
}

long PeakResidentKib(pid_t pid) {
  return StatusField("/proc/" + std::to_string(pid) + "/status", "VmHWM:");
}

}  // namespace murvex::bench
