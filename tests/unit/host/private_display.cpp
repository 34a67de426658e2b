#include "host/private_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace vh::test {

std::string PrivateDisplay::start(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0)
    return "pipe failed";
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  std::string fd_text = std::to_string(fds[1]);
  pid_ = fork();
  if (pid_ < 0)
    return "fork failed";
  if (pid_ == 0) {
    // The server goes when this process goes, however it ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    // -noreset: without it the server resets whenever its last client leaves, and a client that
    // connects during the reset is refused (a test's window probes come and go between runs of
    // the program under test). Without GLX: the programs draw through EGL, which renders in the
    // client, and the server's GLX would load the software renderer into the server for nothing.
    execlp("Xvfb", "Xvfb", "-displayfd", fd_text.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           "-noreset", "-extension", "GLX", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  // The server writes its display number once it accepts connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c;
  while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(fds[0]);
  if (number.empty()) {
    stop();
    return "Xvfb did not start (is the xvfb package installed?)";
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return {};
}

void PrivateDisplay::stop() {
  if (pid_ <= 0)
    return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace vh::test
