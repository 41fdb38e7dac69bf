// The terminal layer in a pseudo-terminal: raw keys, the screen drawn, and the
// terminal given back on every way out (the end, signals, suspend).
#include <errno.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "tests/terminal/virtual_terminal.h"

namespace {

// A guard against a hang, not a measure: nothing here takes nearly as long.
constexpr int kStallMilliseconds = 20000;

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

// The child program in a pseudo-terminal of 80x25, its output fed into a
// virtual terminal of the same size.
class PtyChild {
 public:
  explicit PtyChild(const char* mode) : modes_(DefaultModes()) {
    int reportPipe[2];
    if (pipe(reportPipe) != 0) return;
    winsize size = {25, 80, 0, 0};
    pid_ = forkpty(&master_, nullptr, &modes_, &size);
    if (pid_ == 0) {
      const rlimit noCore = {0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      close(reportPipe[0]);
      const std::string fd = std::to_string(reportPipe[1]);
      execl(TERMINAL_PTY_CHILD, TERMINAL_PTY_CHILD, fd.c_str(), mode, static_cast<char*>(nullptr));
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

  // Reads everything up to the child's end and gives its wait status.
  int AwaitEnd() {
    while (Pump()) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    ended_ = true;
    return status;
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
  // Takes what the child wrote or reported; false once both have ended or
  // nothing came for a long time.
  bool Pump() {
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
      const ssize_t count = read(master_, bytes, sizeof bytes);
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

TEST(TerminalInPty, SignalsThatEndTheProgramGiveTheTerminalBackFirst) {
  for (int signalNumber : {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGSEGV, SIGABRT}) {
    SCOPED_TRACE(strsignal(signalNumber));
    PtyChild child("full");
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.AwaitReport("presented"));
    ASSERT_TRUE(child.AwaitOutput("\x1b[?1049h"));
    kill(child.pid(), signalNumber);
    const int status = child.AwaitEnd();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber);
    EXPECT_TRUE(SameModes(child.CurrentModes(), child.StartModes()));
    EXPECT_LT(child.output().find("\x1b[?1049h"), child.output().rfind("\x1b[?1049l"));
  }
}

TEST(TerminalInPty, SuspendRestoresTheTerminalAndResumeRedraws) {
  PtyChild child("job");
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
