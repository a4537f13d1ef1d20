#include "fork_count.h"

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>

#include <set>
#include <thread>

namespace murvex::bench {

int ForksDuring(pid_t pid, std::chrono::milliseconds span) {
  const long options = PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACECLONE;
  if (ptrace(PTRACE_SEIZE, pid, nullptr, options) != 0) return -1;
  std::set<pid_t> traced = {pid};
  int forks = 0;
  const auto until = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    // Only the traced ones: the bench's other children are not collected here.
    pid_t stopped = 0;
    for (const pid_t task : traced) {
      stopped = waitpid(task, &status, WNOHANG | __WALL);
      if (stopped > 0) break;
    }
    if (stopped <= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      traced.erase(stopped);
      if (stopped == pid) break;
      continue;
    }
    if (!WIFSTOPPED(status)) continue;
    const int event = status >> 16;
    int deliver = 0;
    if (event == PTRACE_EVENT_FORK || event == PTRACE_EVENT_VFORK || event == PTRACE_EVENT_CLONE) {
      unsigned long child = 0;
      ptrace(PTRACE_GETEVENTMSG, stopped, nullptr, &child);
      traced.insert(static_cast<pid_t>(child));
      ++forks;
    } else if (event == 0 && WSTOPSIG(status) != SIGTRAP && WSTOPSIG(status) != SIGSTOP) {
      deliver = WSTOPSIG(status);  // a signal on its way: it goes on to the program
    }
    ptrace(PTRACE_CONT, stopped, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
  }
  for (const pid_t task : traced) {
    // A task that is running must be stopped to be let go.
    if (ptrace(PTRACE_DETACH, task, nullptr, nullptr) != 0) {
      ptrace(PTRACE_INTERRUPT, task, nullptr, nullptr);
      int status = 0;
      waitpid(task, &status, __WALL);
      ptrace(PTRACE_DETACH, task, nullptr, nullptr);
    }
  }
  return forks;
}

}  // namespace murvex::bench
