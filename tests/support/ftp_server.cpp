// tests/support/ftp_server.cpp: starts tests/support/ftp_server.py in a child process,
// reads the port it listens on and ends it again.
#include "tests/support/ftp_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace qs::test {
namespace {

// Debian's pyftpdlib belongs to the system interpreter, whatever python3 PATH finds first.
constexpr const char* kPython = "/usr/bin/python3";
// One deadline for the whole port line, 15000 ms from the first poll.
constexpr int kStartTimeoutMs = 15000;

// ReadPortLine waits for the "PORT <n>" line the script prints once it listens.
int ReadPortLine(int fd) {
  std::string line;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  // The line may arrive in several 64-byte reads, so bytes are gathered until a newline shows up.
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd poller{fd, POLLIN, 0};
    // Each poll waits only for the time still left, so all the rounds together stay within the
    // deadline.
    if (left.count() <= 0 || poll(&poller, 1, static_cast<int>(left.count())) <= 0)
      throw std::runtime_error("the FTP test server did not start in time");
    char buffer[64];
    const ssize_t count = read(fd, buffer, sizeof buffer);
    // A read of 0 means the child closed its stdout, which happens when the script exits or exec
    // fails.
    if (count <= 0)
      throw std::runtime_error("the FTP test server ended before it listened (is "
                               "python3-pyftpdlib installed?)");
    line.append(buffer, static_cast<size_t>(count));
  }
  if (!line.starts_with("PORT "))
    throw std::runtime_error("the FTP test server said: " + line);
  // For "PORT 2121\n", stoi of the text after "PORT " gives 2121 and stops at the newline.
  return std::stoi(line.substr(5));
}

} // namespace

TFtpServer::TFtpServer(const std::filesystem::path& root, std::string user, std::string password,
                       bool allowAnonymous)
    : fUser(std::move(user)), fPassword(std::move(password)) {
  // argv points into args, which lives until the constructor returns, so the pointers stay valid
  // in the forked child up to execv.
  std::vector<std::string> args = {kPython, QS_FTP_SERVER_SCRIPT, "--root", root.string(), "--user",
                                   fUser,   "--password",         fPassword};
  if (allowAnonymous)
    args.emplace_back("--anonymous");
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  // With O_CLOEXEC the read end closes in the child at exec; the copy that dup2 makes on stdout
  // does not carry the flag.
  if (pipe2(pipeFds, O_CLOEXEC) != 0)
    throw std::runtime_error("cannot create a pipe for the FTP test server");
  // The parent's pid is taken before fork so the child can see whether the parent died before
  // prctl took effect.
  const pid_t parent = getpid();
  fPid = fork();
  if (fPid < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    throw std::runtime_error("cannot start the FTP test server");
  }
  if (fPid == 0) {
    // The server must not outlive a test process that crashes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
      _exit(1);
    dup2(pipeFds[1], STDOUT_FILENO);
    execv(kPython, argv.data());
    _exit(127);
  }
  // Closing the parent's write end lets ReadPortLine see end of file when the child exits.
  close(pipeFds[1]);
  try {
    fPort = ReadPortLine(pipeFds[0]);
  } catch (...) {
    close(pipeFds[0]);
    // A server that did not report its port in time is stopped before the error goes on to the
    // caller.
    Stop();
    throw;
  }
  close(pipeFds[0]);
}

TFtpServer::~TFtpServer() {
  Stop();
}

void TFtpServer::Stop() {
  // fPid is -1 after a stop, so a later Stop or the destructor does nothing.
  if (fPid <= 0)
    return;
  kill(fPid, SIGTERM);
  // SIGTERM gets up to 100 polls 20 ms apart, about two seconds, before SIGKILL and a blocking
  // wait reap the child.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(fPid, nullptr, WNOHANG) == fPid) {
      fPid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(fPid, SIGKILL);
  waitpid(fPid, nullptr, 0);
  fPid = -1;
}

} // namespace qs::test
