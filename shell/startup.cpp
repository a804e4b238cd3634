#include "shell/startup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "platform/backends.h"
#include "platform/dos/drives.h"
#include "platform/bgi/screen.h"
#include "platform/backend/settings.h"
#include "platform/backend/stop.h"

namespace platform {

namespace {

// A descriptor 0, 1 or 2 closed at the start would be taken by the first thing opened (the
// stop pipe): keys would be waited for on it, or the banner written into it and read back as
// keys. Each closed one is held on /dev/null instead, so a closed input is an empty one.
void hold_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int held = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

}  // namespace

void start_up() {
  hold_standard_descriptors();
  // Past a file-size limit (ulimit -f) a write fails with EFBIG, which LIKHO, FEH and the
  // screenshot report, instead of the signal ending the run.
  ::signal(SIGXFSZ, SIG_IGN);
  catch_stop_signals();
  // Output that nobody reads any more (standard output a pipe whose reader has gone) is
  // dropped; the run goes on, so what is typed still reaches its files. Commands get the
  // default action back.
  ::signal(SIGPIPE, SIG_IGN);
  set_settings(read_settings(std::cerr));
  // The PC always had a command processor; a set-but-empty COMSPEC stays missing on purpose.
  if (!std::getenv("COMSPEC")) ::setenv("COMSPEC", "/bin/sh", 1);
  reset_screen();
  init_drives();
  set_backend(make_backend());
}

}  // namespace platform
