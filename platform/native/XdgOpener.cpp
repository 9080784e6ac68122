#include "native/XdgOpener.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>

extern char** environ;

namespace eng {

bool XdgOpener::launch(const std::string& url) {
  // The child is not waited for; SIGCHLD is left to reap it (see main).
  char prog[] = "xdg-open";
  std::string arg = url;
  char* argv[] = {prog, arg.data(), nullptr};
  pid_t pid = 0;
  return posix_spawnp(&pid, prog, nullptr, nullptr, argv, environ) == 0;
}

}  // namespace eng
