#include "shell/startup.h"

#include <csignal>
#include <cstdlib>
#include <iostream>

#include "platform/backends.h"
#include "platform/dos/drives.h"
#include "platform/bgi/screen.h"
#include "platform/backend/settings.h"
#include "platform/backend/stop.h"

namespace platform {

void start_up() {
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
