// tests/support/cli_runner.cpp: runs quillstream-cli with posix_spawn and reads its two
// output pipes until both close.
#include "tests/support/cli_runner.h"

#include <cerrno>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qs::test {

TCliRun RunCli(const std::vector<std::string>& arguments) {
  TCliRun run;
  int out[2], err[2];
  // When either pipe cannot be made, the caller gets a run with Status -1 and empty Out and Err.
  if (pipe(out) != 0 || pipe(err) != 0)
    return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stdout and stderr become the write ends of the two pipes, and its copies of the
  // read ends are closed.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  std::vector<std::string> argv = {QS_CLI_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (std::string& argument : argv)
    pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  pid_t child = -1;
  // argv[0] is the program path and the arguments go through unchanged, with no shell to split or
  // expand them; environ gives the child this process's environment.
  const int spawned = posix_spawn(&child, QS_CLI_PATH, &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its write ends so read sees end of file once the child's copies close;
  // otherwise the loop below would never end.
  close(out[1]);
  close(err[1]);
  if (spawned == 0) {
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.Out, &run.Err};
    int open = 2;
    // Both pipes are drained together, so a child that fills one pipe cannot block while the other
    // is read.
    while (open > 0) {
      if (poll(fds, 2, -1) < 0 && errno != EINTR)
        break;
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0)
          continue;
        char buffer[4096];
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
          sinks[i]->append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
          // A descriptor of -1 makes poll skip that entry; the pipe counts as closed on end of
          // file or on any read error other than EINTR.
          fds[i].fd = -1;
          --open;
        }
      }
    }
    int status = 0;
    // A child killed by a signal leaves Status at -1.
    if (waitpid(child, &status, 0) == child && WIFEXITED(status))
      run.Status = WEXITSTATUS(status);
  }
  close(out[0]);
  close(err[0]);
  return run;
}

} // namespace qs::test
