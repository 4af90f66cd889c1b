// Another running copy of the program with a patient file open: a child
// process that holds the file's open-file mark until it is ended, as a
// crash or a power cut would end it.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "core/DiskState.h"

namespace vorn::test {

class MarkInAnotherProcess {
 public:
  explicit MarkInAnotherProcess(const std::string& path) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    Pid = ::fork();
    if (Pid == 0) {
      TOpenFileMark mark;
      const char held = mark.Hold(path) ? 'y' : 'n';
      (void)!::write(ready[1], &held, 1);
      ::pause();
      ::_exit(0);
    }
    char held = 0;
    (void)!::read(ready[0], &held, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    Holds = Pid > 0 && held == 'y';
  }
  MarkInAnotherProcess(const MarkInAnotherProcess&) = delete;
  MarkInAnotherProcess& operator=(const MarkInAnotherProcess&) = delete;
  ~MarkInAnotherProcess() { End(); }

  void End() {
    if (Pid <= 0) return;
    ::kill(Pid, SIGKILL);
    ::waitpid(Pid, nullptr, 0);
    Pid = -1;
  }

  bool Holds = false;

 private:
  pid_t Pid = -1;
};

}  // namespace vorn::test
