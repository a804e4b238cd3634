// The floor under every terminal's figure: a command run in a pseudo-terminal of 80x30 whose
// output is read and thrown away, nothing parsed or drawn. What a terminal takes beyond this
// is its own work.
//   pty_floor COMMAND   (run by /bin/sh -c)
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pty_floor COMMAND\n");
    return 2;
  }
  int master = -1;
  winsize size = {30, 80, 0, 0};
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    std::perror("pty_floor: forkpty");
    return 1;
  }
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", argv[1], static_cast<char*>(nullptr));
    ::_exit(127);
  }
  static char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EIO once the command's side has closed
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
