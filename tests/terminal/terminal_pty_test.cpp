// The terminal layer in a pseudo-terminal: raw keys, the screen drawn, and the
// terminal given back on every way out (the end, signals, suspend).
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "tests/terminal/virtual_terminal.h"

namespace {

// A guard against a hang, not a measure: nothing here takes nearly as long.
constexpr int kStallMilliseconds = 20000;

// A signal ends the program within this even when its terminal takes no
// output: the restore gives up writing after about a second.
constexpr double kEndSeconds = 5;

double Seconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void Pause() { usleep(2000); }

termios DefaultModes() {
  int master = -1, slave = -1;
  termios modes = {};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(slave, &modes);
    close(slave);
    close(master);
  }
  return modes;
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

struct ChildOptions {
  bool asJob = false;     // under a job-control shell of its own
  int ignoredAtExec = 0;  // a signal set to SIG_IGN before the exec, as nohup does
};

// The child program in a pseudo-terminal of 80x25, its output fed into a
// virtual terminal of the same size. `screen` is what it presents: "full",
// "inline" or "flood".
class PtyChild {
 public:
  explicit PtyChild(const char* screen, ChildOptions options = {}) : modes_(DefaultModes()) {
    int reportPipe[2];
    if (pipe(reportPipe) != 0) return;
    winsize size = {25, 80, 0, 0};
    pid_ = forkpty(&master_, nullptr, &modes_, &size);
    if (pid_ == 0) {
      const rlimit noCore = {0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      if (options.ignoredAtExec != 0) signal(options.ignoredAtExec, SIG_IGN);
      close(reportPipe[0]);
      const std::string fd = std::to_string(reportPipe[1]);
      execl(TERMINAL_PTY_CHILD, TERMINAL_PTY_CHILD, fd.c_str(), screen, options.asJob ? "job" : "",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(reportPipe[1]);
    reportFd_ = reportPipe[0];
  }

  ~PtyChild() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
    if (reportFd_ >= 0) close(reportFd_);
  }

  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  bool Started() const { return pid_ > 0 && master_ >= 0 && reportFd_ >= 0; }

  // Reads on until the child has reported this line.
  bool AwaitReport(const std::string& line) {
    while (report_.find(line + "\n") == std::string::npos) {
      if (!Pump()) return false;
    }
    return true;
  }

  // Reads on until the output holds `text` at least `times` times.
  bool AwaitOutput(const std::string& text, size_t times = 1) {
    while (Occurrences(output_, text) < times) {
      if (!Pump()) return false;
    }
    return true;
  }

  void Send(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

  // Reads on, a little at a time, until the child has reported this line.
  bool AwaitReportReadingSlowly(const std::string& line) {
    while (report_.find(line + "\n") == std::string::npos) {
      if (!Pump(256)) return false;
      Pause();
    }
    return true;
  }

  // Takes what output is there now without waiting for more.
  void TakeWaitingOutput() {
    char bytes[4096];
    for (pollfd wait = {master_, POLLIN, 0}; poll(&wait, 1, 0) > 0 && (wait.revents & POLLIN) != 0;) {
      const ssize_t count = read(master_, bytes, sizeof bytes);
      if (count <= 0) break;
      output_.append(bytes, static_cast<size_t>(count));
      terminal_.Feed(std::string(bytes, static_cast<size_t>(count)));
    }
  }

  // Reads everything up to the child's end and gives its wait status.
  int AwaitEnd() {
    CloseSlave();
    while (Pump()) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    ended_ = true;
    return status;
  }

  // Waits for the child's end without reading its output; gives its wait
  // status and how long it took.
  int AwaitEndUnread(double* seconds) {
    const double start = Seconds();
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Seconds() - start > kStallMilliseconds / 1000.0) {
        ADD_FAILURE() << "the child did not end";
        return 0;
      }
      Pause();
    }
    *seconds = Seconds() - start;
    ended_ = true;
    return status;
  }

  // The terminal side of the pseudo-terminal, as the child has it.
  int Slave() {
    if (slave_ < 0) slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    return slave_;
  }

  // True once the program (the child, or the job it runs) waits in a write
  // that the terminal does not take (this side is not read, or the output is
  // stopped); false after a long time. The terminal alone offers no room
  // also while a write is merely under way.
  bool AwaitOutputBlocked(pid_t program = 0) {
    const std::string path = "/proc/" + std::to_string(program != 0 ? program : pid_) + "/stat";
    for (const double start = Seconds(); Seconds() - start < kStallMilliseconds / 1000.0; Pause()) {
      pollfd wait = {Slave(), POLLOUT, 0};
      if (poll(&wait, 1, 0) == 0 && Sleeping(path)) return true;
    }
    ADD_FAILURE() << "the terminal kept taking output";
    return false;
  }

  bool AwaitModesRestored() {
    for (const double start = Seconds(); Seconds() - start < kStallMilliseconds / 1000.0; Pause()) {
      if (SameModes(CurrentModes(), StartModes())) return true;
    }
    ADD_FAILURE() << "the modes were never put back";
    return false;
  }

  // The modes the pseudo-terminal has now, and the ones it started with.
  termios CurrentModes() const {
    termios modes = {};
    tcgetattr(master_, &modes);
    return modes;
  }
  const termios& StartModes() const { return modes_; }

  void Resize(int rows, int columns) {
    terminal_.Resize(rows, columns);
    const winsize size = {static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
  }

  pid_t pid() const { return pid_; }

  // The pid a "job" child reported for the program it runs (before the
  // program's first report); 0 if none.
  pid_t ReportedJob() const {
    const size_t at = report_.find("job ");
    return at == std::string::npos ? 0 : static_cast<pid_t>(std::stoi(report_.substr(at + 4)));
  }
  const std::string& output() const { return output_; }
  const VirtualTerminal& terminal() const { return terminal_; }

 private:
  static bool Sleeping(const std::string& statPath) {
    char stat[512] = {};
    const int file = open(statPath.c_str(), O_RDONLY);
    if (file < 0) return false;
    const ssize_t count = read(file, stat, sizeof stat - 1);
    close(file);
    const char* state = count > 0 ? strrchr(stat, ')') : nullptr;
    return state != nullptr && state[1] == ' ' && state[2] == 'S';
  }

  void CloseSlave() {
    if (slave_ >= 0) close(slave_);  // the master reads end of file only once every copy is closed
    slave_ = -1;
  }

  // Takes what the child wrote (at most `most` bytes) or reported; false once
  // both have ended or nothing came for a long time.
  bool Pump(size_t most = 4096) {
    pollfd waits[2] = {{masterOpen_ ? master_ : -1, POLLIN, 0}, {reportOpen_ ? reportFd_ : -1, POLLIN, 0}};
    if (!masterOpen_ && !reportOpen_) return false;
    const int ready = poll(waits, 2, kStallMilliseconds);
    if (ready < 0 && errno == EINTR) return true;
    if (ready <= 0) {
      ADD_FAILURE() << "the child stalled; output so far: " << output_.size() << " bytes, report: " << report_;
      return false;
    }
    char bytes[4096];
    if (waits[0].revents != 0) {
      const ssize_t count = read(master_, bytes, most < sizeof bytes ? most : sizeof bytes);
      if (count > 0) {
        output_.append(bytes, static_cast<size_t>(count));
        terminal_.Feed(std::string(bytes, static_cast<size_t>(count)));
      } else {
        masterOpen_ = false;  // EIO: every copy of the other end is closed
      }
    }
    if (waits[1].revents != 0) {
      const ssize_t count = read(reportFd_, bytes, sizeof bytes);
      if (count > 0) {
        report_.append(bytes, static_cast<size_t>(count));
      } else {
        reportOpen_ = false;
      }
    }
    return true;
  }

  termios modes_;
  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  int reportFd_ = -1;
  bool masterOpen_ = true;
  bool reportOpen_ = true;
  bool ended_ = false;
  std::string output_;
  std::string report_;
  VirtualTerminal terminal_{25, 80};
};

bool ShowsTheMenu(const VirtualTerminal& terminal) {
  return terminal.Line(0).find("TuneYard Config v2.1") == 28 && terminal.CellAt(4, 0).chars[0] == 0x2550 &&
         terminal.CellAt(4, 79).chars[0] == 0x2550 && terminal.Cursor().row == 21 && terminal.Cursor().col == 16;
}

TEST(TerminalInPty, KeysArriveRawAndTheTerminalIsGivenBack) {
  PtyChild child("full");
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.AwaitReport("presented"));
  ASSERT_TRUE(child.AwaitOutput("\x1b[?1049h"));
  EXPECT_TRUE(ShowsTheMenu(child.terminal()));

  const struct {
    const char* bytes;
    const char* report;
  } keys[] = {
      {"\x1b[18~", "key 4100"},  // F7
      {"\x03", "key 2e03"},      // Ctrl-C: no signal
      {"\x13", "key 1f13"},      // Ctrl-S: no flow control
      {"\r", "key 1c0d"},        // Enter: CR stays CR
      {"\x1b", "key 011b"},      // a lone Esc, after the timeout
      {"\x1bn", "key 3100"},     // Alt+N
      {"\xc3\xa9", "key 0082"},  // typed UTF-8
      {"q", "key 1071"},
  };
  for (const auto& key : keys) {
    SCOPED_TRACE(key.report);
    child.Send(key.bytes);
    ASSERT_TRUE(child.AwaitReport(key.report));
  }
  ASSERT_TRUE(child.AwaitReport("modes restored"));
  const int status = child.AwaitEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(SameModes(child.CurrentModes(), child.StartModes()));
  const std::string& output = child.output();
  EXPECT_LT(output.find("\x1b[?1049h"), output.rfind("\x1b[?1049l"));
  EXPECT_NE(output.rfind("\x1b[?25h"), std::string::npos);
}

TEST(TerminalInPty, InlineLinesStayOnTheNormalScreen) {
  PtyChild child("inline");
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.AwaitReport("presented"));
  child.Send("q");
  ASSERT_TRUE(child.AwaitReport("modes restored"));
  child.AwaitEnd();
  EXPECT_EQ(child.output().find("\x1b[?1049h"), std::string::npos);
  EXPECT_EQ(child.terminal().Line(0).substr(0, 11), "inline line");
  EXPECT_EQ(child.terminal().Cursor().row, 1);
  EXPECT_EQ(child.terminal().Cursor().col, 0);
}

// Every signal whose default action ends a process, faults and real-time
// signals among them.
TEST(TerminalInPty, SignalsThatEndTheProgramGiveTheTerminalBackFirst) {
  const int signalNumbers[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,  SIGBUS,       SIGFPE,
                               SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,  SIGSTKFLT,    SIGXCPU,
                               SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS,  SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
  for (int signalNumber : signalNumbers) {
    SCOPED_TRACE(strsignal(signalNumber));
    PtyChild child("full");
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.AwaitReport("presented"));
    ASSERT_TRUE(child.AwaitOutput("\x1b[?1049h"));
    kill(child.pid(), signalNumber);
    const int status = child.AwaitEnd();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
    EXPECT_TRUE(SameModes(child.CurrentModes(), child.StartModes()));
    const std::string& output = child.output();
    EXPECT_LT(output.find("\x1b[?1049h"), output.rfind("\x1b[?1049l"));
    EXPECT_EQ(output.substr(output.rfind("\x1b[?1049l")), "\x1b[?1049l\x1b[?25h");
  }
}

// SIGXFSZ, so that a write over the file size limit fails instead; and a
// signal the parent ignored, as nohup and trap '' do.
TEST(TerminalInPty, SignalsIgnoredLeaveTheProgramRunning) {
  const struct {
    int signalNumber;
    bool ignoredAtExec;
  } cases[] = {{SIGXFSZ, false}, {SIGHUP, true}, {SIGUSR1, true}, {SIGRTMIN, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signalNumber)) + (c.ignoredAtExec ? ", ignored at exec" : ""));
    ChildOptions options;
    options.ignoredAtExec = c.ignoredAtExec ? c.signalNumber : 0;
    PtyChild child("full", options);
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.AwaitReport("presented"));
    kill(child.pid(), c.signalNumber);
    child.Send("\x03");
    ASSERT_TRUE(child.AwaitReport("key 2e03"));
    child.Send("q");
    ASSERT_TRUE(child.AwaitReport("modes restored"));
    const int status = child.AwaitEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

// A terminal that takes no output keeps the program's write waiting; SIGTERM
// still ends it soon, with the modes put back.
TEST(TerminalInPty, SignalEndsTheProgramWhenTheTerminalTakesNoOutput) {
  const struct {
    const char* name;
    const char* screen;
    bool outputStopped;  // else the other side is not read
    bool ending;         // typed q: stalled in the restore at the end
  } cases[] = {
      {"the other side not read", "flood", false, false},
      {"output stopped while drawing", "flood", true, false},
      {"output stopped while ending", "full", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PtyChild child(c.screen);
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.AwaitReport("presented"));
    if (c.outputStopped) {
      ASSERT_EQ(tcflow(child.Slave(), TCOOFF), 0);
    }
    if (c.ending) {
      child.Send("q");
      ASSERT_TRUE(child.AwaitReport("key 1071"));
    }
    ASSERT_TRUE(child.AwaitOutputBlocked());
    kill(child.pid(), SIGTERM);
    double seconds = 0;
    const int status = child.AwaitEndUnread(&seconds);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_LT(seconds, kEndSeconds);
    EXPECT_TRUE(SameModes(child.CurrentModes(), child.StartModes()));
  }
}

// The first signal's restore waits for a terminal whose output is stopped;
// a second signal ends the program at once, so that nothing of the restore
// comes out once the output goes on.
TEST(TerminalInPty, SecondSignalEndsTheProgramAtOnce) {
  for (int second : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(second));
    PtyChild child("flood");
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.AwaitReport("presented"));
    ASSERT_EQ(tcflow(child.Slave(), TCOOFF), 0);
    ASSERT_TRUE(child.AwaitOutputBlocked());
    kill(child.pid(), SIGTERM);
    ASSERT_TRUE(child.AwaitModesRestored());  // the restore has begun
    kill(child.pid(), second);
    ASSERT_EQ(tcflow(child.Slave(), TCOON), 0);
    const int status = child.AwaitEnd();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == second) << status;
    EXPECT_EQ(child.output().find("\x1b[?1049l"), std::string::npos) << "the first restore went on";
  }
}

TEST(TerminalInPty, SuspendRestoresTheTerminalAndResumeRedraws) {
  ChildOptions asJob;
  asJob.asJob = true;
  PtyChild child("full", asJob);
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.AwaitReport("presented"));
  ASSERT_TRUE(child.AwaitOutput("\x1b[?1049h"));
  const pid_t job = child.ReportedJob();
  ASSERT_GT(job, 0);

  kill(job, SIGTSTP);
  ASSERT_TRUE(child.AwaitReport("stopped"));
  ASSERT_TRUE(child.AwaitOutput("\x1b[?1049l"));
  EXPECT_TRUE(SameModes(child.CurrentModes(), child.StartModes()));

  kill(job, SIGCONT);
  ASSERT_TRUE(child.AwaitOutput("\x1b[?1049h", 2));
  ASSERT_TRUE(child.AwaitOutput("TuneYard Config v2.1", 2));
  EXPECT_TRUE(ShowsTheMenu(child.terminal()));
  child.Send("\x03");
  ASSERT_TRUE(child.AwaitReport("key 2e03"));  // raw again
  child.Send("q");
  ASSERT_TRUE(child.AwaitReport("modes restored"));
  const int status = child.AwaitEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A stop asked for while a frame is being written waits for its end: no
// byte of the frame lands on the normal screen, before the stop or after it.
TEST(TerminalInPty, SuspendInTheMiddleOfAFrameWaitsForItsEnd) {
  ChildOptions asJob;
  asJob.asJob = true;
  PtyChild child("flood", asJob);
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.AwaitReport("presented"));
  const pid_t job = child.ReportedJob();
  ASSERT_GT(job, 0);
  ASSERT_TRUE(child.AwaitOutputBlocked(job));  // in the middle of a frame's write

  kill(job, SIGTSTP);
  ASSERT_TRUE(child.AwaitReportReadingSlowly("stopped"));
  child.TakeWaitingOutput();
  const std::string& output = child.output();
  const size_t leave = output.rfind("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  EXPECT_EQ(output.substr(leave), "\x1b[?1049l\x1b[?25h");
  for (int row = 0; row < 25; ++row) EXPECT_EQ(child.terminal().Line(row), std::string(80, ' ')) << row;
  EXPECT_TRUE(SameModes(child.CurrentModes(), child.StartModes()));

  const size_t stoppedAt = output.size();
  kill(job, SIGCONT);
  ASSERT_TRUE(child.AwaitOutput("\x1b[?1049h", 2));
  EXPECT_EQ(output.find("\x1b[?1049h", stoppedAt), stoppedAt)
      << "written between the stop and the redraw: " << output.substr(stoppedAt, 64);
  child.Send("q");
  ASSERT_TRUE(child.AwaitReport("modes restored"));
  const int status = child.AwaitEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(TerminalInPty, TooSmallATerminalShowsARequestUntilItIsLargeEnough) {
  PtyChild child("full");
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.AwaitReport("presented"));
  ASSERT_TRUE(child.AwaitOutput("TuneYard Config v2.1"));

  child.Resize(20, 70);
  ASSERT_TRUE(child.AwaitOutput("Please enlarge the terminal to at least 80x25 (now 70x20)."));
  EXPECT_EQ(child.terminal().Line(0).substr(0, 13), "Please enlarg");

  child.Resize(30, 100);
  ASSERT_TRUE(child.AwaitOutput("TuneYard Config v2.1", 2));
  EXPECT_TRUE(ShowsTheMenu(child.terminal()));
  child.Send("q");
  ASSERT_TRUE(child.AwaitReport("modes restored"));
  child.AwaitEnd();
}

}  // namespace
