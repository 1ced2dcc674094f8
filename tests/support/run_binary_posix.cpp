/*
 * Runs the program in a forked child on POSIX, its standard streams joined to pipes. Both run
 * functions go through runLimited, which sets the limits in the child, exchanges bytes in one poll
 * loop until both outputs end, and then collects exit status and peak memory.
 */
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "support/run_binary.h"

namespace jotfeed {

namespace {

void closePipe(int fds[2]) {
  close(fds[0]);
  close(fds[1]);
}

}  // namespace

void setProgramThreads(int threads) {
  if (threads == 0) {
    unsetenv("JOTFEED_THREADS");
  } else {
    setenv("JOTFEED_THREADS", std::to_string(threads).c_str(), 1);
  }
}

bool canLimitFileSize() {
  return true;
}

namespace {

void setLimit(int resource, long long value) {
  if (value > 0) {
    // Soft and hard limit are both set, so an ordinary program cannot raise its limit again.
    struct rlimit limit = {static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
    setrlimit(resource, &limit);
  }
}

ProgramRun runLimited(const std::string& input, const std::vector<std::string>& arguments,
                      const ProcessLimits& limits);

}  // namespace

ProgramRun runJotfeed(const std::string& input, const std::vector<std::string>& arguments,
                      long long fileSizeLimit) {
  return runLimited(input, arguments, ProcessLimits{fileSizeLimit, 0, 0});
}

ProgramRun runJotfeedWithLimits(const std::string& input, const ProcessLimits& limits) {
  return runLimited(input, {}, limits);
}

namespace {

ProgramRun runLimited(const std::string& input, const std::vector<std::string>& arguments,
                      const ProcessLimits& limits) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t child = fork();
  if (child < 0) {
    throw std::runtime_error("fork failed");
  }
  if (child == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // The originals must go: a child still holding in[1] would never see the end of its own input.
    closePipe(in);
    closePipe(out);
    closePipe(err);
    // Set after the fork, the limits bind the child alone, and they outlast execv.
    setLimit(RLIMIT_FSIZE, limits.fileSizeBytes);
    setLimit(RLIMIT_AS, limits.addressSpaceBytes);
    setLimit(RLIMIT_NPROC, limits.processes);
    std::vector<char*> argv;
    std::string program = JOTFEED_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) {
      argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only if execv failed; _exit skips the exit handlers and buffers inherited from the
    // parent.
    _exit(127);
  }
  // While the parent held these write ends, its reads would never meet the end of the output.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // If the program quits before taking all its input, write now fails instead of a signal ending
  // the test process.
  signal(SIGPIPE, SIG_IGN);

  ProgramRun run;
  std::size_t sent = 0;
  int inFd = in[1];
  if (input.empty()) {
    close(inFd);
    inFd = -1;
  }
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
    // poll ignores a negative descriptor, which is how a finished stream drops out.
    fds[0].fd = outOpen ? out[0] : -1;
    fds[1].fd = errOpen ? err[0] : -1;
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      break;
    }
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      // A hang-up counts too, so that read can return 0 and close the stream.
      if (fds[i].revents != 0) {
        const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
        if (got <= 0) {
          (i == 0 ? outOpen : errOpen) = false;
        } else {
          (i == 0 ? run.output : run.errors).append(buffer, static_cast<std::size_t>(got));
        }
      }
    }
    if (inFd >= 0 && fds[2].revents != 0) {
      const ssize_t written = write(inFd, input.data() + sent, input.size() - sent);
      if (written > 0) {
        sent += static_cast<std::size_t>(written);
      }
      if (written < 0 || sent == input.size()) {
        close(inFd);
        inFd = -1;
      }
    }
  }
  if (inFd >= 0) {
    close(inFd);
  }
  close(out[0]);
  close(err[0]);
  int status = 0;
  struct rusage usage = {};
  wait4(child, &status, 0, &usage);
  run.peakMemoryBytes = static_cast<long long>(usage.ru_maxrss) * 1024;
  // An end by signal 9 is reported as 137.
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace

}  // namespace jotfeed
