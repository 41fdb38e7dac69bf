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

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/posix/terminal/cp437.h"
#include "platform/posix/terminal/key_queue.h"
#include "platform/posix/terminal/view.h"
#include "tests/platform/posix/terminal/screen_samples.h"
#include "tests/platform/posix/terminal/virtual_terminal.h"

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

// The questions the terminal layer asks before it enters full screen, and
// what the terminal played by this side answers.
constexpr char kColourQuestion[] = "\x1b]12;?\x1b\\";
constexpr char kAttributesQuestion[] = "\x1b[c";
constexpr char kColourAnswer[] = "\x1b]12;rgb:1234/5678/9abc\x1b\\";
constexpr char kColourReset[] = "\x1b]112\x1b\\";
constexpr char kAttributesAnswer[] = "\x1b[?64;1;2;6;22c";

enum class Answers {
  kNothing,         // a bare pseudo-terminal
  kAttributesOnly,  // a terminal that does not tell its cursor colour
  kColourAndAttributes,
};

struct ChildOptions {
  Answers answers = Answers::kAttributesOnly;
  std::string typedAhead;  // sent when the questions come: before the answers, between them, after them
  bool asJob = false;      // under a job-control shell of its own
  int ignoredAtExec = 0;   // a signal set to SIG_IGN before the exec, as nohup does
  int rows = 25;
  int columns = 80;
  // NAME=value settings over an environment of TERM=xterm-256color and
  // LC_ALL=C.UTF-8 without STY or TMUX, whatever this test runs in.
  std::vector<std::string> environment;
};

// The child program in a pseudo-terminal of options.columns columns and
// options.rows rows, its output fed into a virtual terminal of the same size. `screen` is
// what it presents: "full", "inline" or "flood".
class PtyChild {
 public:
  explicit PtyChild(const char* screen, ChildOptions options = {})
      : modes_(DefaultModes()),
        answers_(options.answers),
        typedAhead_(options.typedAhead),
        terminal_(options.rows, options.columns) {
    int reportPipe[2];
    if (pipe(reportPipe) != 0) return;
    winsize size = {static_cast<unsigned short>(options.rows), static_cast<unsigned short>(options.columns), 0, 0};
    pid_ = forkpty(&master_, nullptr, &modes_, &size);
    if (pid_ == 0) {
      const rlimit noCore = {0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      if (options.ignoredAtExec != 0) signal(options.ignoredAtExec, SIG_IGN);
      unsetenv("STY");
      unsetenv("TMUX");
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);  // the virtual terminal reads UTF-8
      for (std::string& setting : options.environment) putenv(setting.data());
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

  // Reads on until the virtual terminal shows what `shows` looks for.
  bool AwaitScreen(const std::function<bool(const VirtualTerminal&)>& shows) {
    while (!shows(terminal_)) {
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

  // Sends more bytes than the terminal may hold, taking what the child
  // writes and reports meanwhile, so that neither side waits for the other.
  bool SendWhileReading(const std::string& bytes) {
    const int flags = fcntl(master_, F_GETFL);
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t count = write(master_, bytes.data() + sent, bytes.size() - sent);
      if (count > 0) {
        sent += static_cast<size_t>(count);
        continue;
      }
      const bool full = count < 0 && errno == EAGAIN;  // until the child reads on
      if (!(count < 0 && errno == EINTR) && !(full && Pump())) break;
    }
    fcntl(master_, F_SETFL, flags);
    return sent == bytes.size();
  }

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

  // Closes this side, as a terminal emulator's window closed: the child's
  // terminal hangs up.
  void CloseTerminal() {
    close(master_);
    master_ = -1;
    masterOpen_ = false;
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
  const std::string& report() const { return report_; }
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

  // Answers the questions in the output, as the terminal played would, with
  // the keys typed ahead in between.
  void AnswerQuestions() {
    const size_t colour = output_.find(kColourQuestion, asked_);
    if (colour == std::string::npos) return;
    const size_t attributes = output_.find(kAttributesQuestion, colour);
    if (attributes == std::string::npos) return;
    asked_ = attributes + strlen(kAttributesQuestion);
    const size_t third = typedAhead_.size() / 3;
    std::string bytes = typedAhead_.substr(0, third);
    if (answers_ == Answers::kColourAndAttributes) bytes += kColourAnswer;
    bytes += typedAhead_.substr(third, third);
    if (answers_ != Answers::kNothing) bytes += kAttributesAnswer;
    bytes += typedAhead_.substr(2 * third);
    if (!bytes.empty()) Send(bytes);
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
        AnswerQuestions();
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
  Answers answers_;
  std::string typedAhead_;
  size_t asked_ = 0;  // the output up to here has been answered
  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  int reportFd_ = -1;
  bool masterOpen_ = true;
  bool reportOpen_ = true;
  bool ended_ = false;
  std::string output_;
  std::string report_;
  VirtualTerminal terminal_;
};

// What the terminal layer writes to enter full screen and to leave it (after
// a CAN on the signal path), the cursor colour set and given back when the
// terminal reported it.
const std::string kEnterFullScreen = "\x1b[?1049h\x1b[?1036;1039s\x1b[?1036;1039h";
const std::string kGreyCursor = "\x1b]12;#aaaaaa\x1b\\";

std::string LeaveBytes(bool colourGivenBack) {
  return std::string("\x1b[m\x1b[?1049l\x1b[?1036;1039r") +
         (colourGivenBack ? std::string(kColourAnswer) + kColourReset : "") + "\x1b[?25h";
}

bool ShowsTheMenu(const VirtualTerminal& terminal) {
  return terminal.Line(0).find("TuneYard Config v2.1") == 28 && terminal.CellAt(4, 0).chars[0] == 0x2550 &&
         terminal.CellAt(4, 79).chars[0] == 0x2550 && terminal.Cursor().row == 21 && terminal.Cursor().col == 16;
}

TEST(TerminalInPty, KeysArriveRawAndTheTerminalIsGivenBack) {
  PtyChild child("full");
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.AwaitReport("presented"));
  ASSERT_TRUE(child.AwaitScreen(ShowsTheMenu));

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

enum class WayOut { kQuit, kSigterm, kSighup, kTerminalClosed };

// Before full screen the terminal is asked for its cursor colour and device
// attributes; the grey cursor is set only where the colour came, and every
// way out leaves the alternate screen first and gives back the colour
// reported. Keys typed around the answers act in order; the answers never do.
TEST(TerminalInPty, TheCursorColourChangesOnlyWhereItIsGivenBack) {
  const struct {
    const char* name;
    Answers answers;
  } terminals[] = {
      {"answers the colour", Answers::kColourAndAttributes},
      {"answers only the attributes", Answers::kAttributesOnly},
      {"answers nothing", Answers::kNothing},
  };
  const struct {
    const char* name;
    WayOut way;
  } waysOut[] = {
      {"q", WayOut::kQuit},
      {"SIGTERM", WayOut::kSigterm},
      {"SIGHUP", WayOut::kSighup},
      {"terminal closed", WayOut::kTerminalClosed},
  };
  for (const auto& terminal : terminals) {
    for (const auto& wayOut : waysOut) {
      SCOPED_TRACE(std::string(terminal.name) + ", " + wayOut.name);
      const bool colour = terminal.answers == Answers::kColourAndAttributes;
      ChildOptions options;
      options.answers = terminal.answers;
      options.typedAhead = "xyz";
      PtyChild child("full", options);
      ASSERT_TRUE(child.Started());
      ASSERT_TRUE(child.AwaitScreen(ShowsTheMenu));
      ASSERT_TRUE(child.AwaitReport("key 2c7a"));
      EXPECT_EQ(child.report(), "presented\nkey 2d78\nkey 1579\nkey 2c7a\n");
      const std::string start =
          std::string(kColourQuestion) + kAttributesQuestion + kEnterFullScreen + (colour ? kGreyCursor : "") + "\x1b[";
      EXPECT_EQ(child.output().substr(0, start.size()), start);
      EXPECT_EQ(Occurrences(child.output(), "\x1b]"), colour ? 2u : 1u);
      EXPECT_EQ(Occurrences(child.output(), "\a"), 0u) << "a string ended by BEL";

      int status = 0;
      switch (wayOut.way) {
        case WayOut::kQuit:
          child.Send("q");
          status = child.AwaitEnd();
          EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
          break;
        case WayOut::kSigterm:
        case WayOut::kSighup: {
          const int signalNumber = wayOut.way == WayOut::kSigterm ? SIGTERM : SIGHUP;
          kill(child.pid(), signalNumber);
          status = child.AwaitEnd();
          EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
          break;
        }
        case WayOut::kTerminalClosed:
          child.CloseTerminal();
          status = child.AwaitEnd();
          EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
          continue;  // nothing it writes can be read any more
      }
      const std::string leave = (wayOut.way == WayOut::kQuit ? "" : "\x18") + LeaveBytes(colour);
      const std::string& output = child.output();
      ASSERT_GE(output.size(), leave.size());
      EXPECT_EQ(output.substr(output.size() - leave.size()), leave);
      EXPECT_EQ(output.find("\x1b[?1049l"), output.size() - leave.size() + leave.find("\x1b[?1049l"));
      EXPECT_TRUE(SameModes(child.CurrentModes(), child.StartModes()));
    }
  }
}

// Answers that come only after the wait (a slow link) are no keys, and the
// colour stays the terminal's own; the question is asked once, also when
// full screen is entered again after a stop.
TEST(TerminalInPty, LateAnswersAreNoKeysAndTheQuestionIsAskedOnce) {
  ChildOptions options;
  options.answers = Answers::kNothing;
  options.asJob = true;
  PtyChild child("full", options);
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.AwaitScreen(ShowsTheMenu));
  child.Send(std::string(kColourAnswer) + kAttributesAnswer + "x");
  ASSERT_TRUE(child.AwaitReport("key 2d78"));
  const pid_t job = child.ReportedJob();
  ASSERT_GT(job, 0);
  kill(job, SIGTSTP);
  ASSERT_TRUE(child.AwaitReport("stopped"));
  kill(job, SIGCONT);
  ASSERT_TRUE(child.AwaitOutput(kEnterFullScreen, 2));
  child.Send("q");
  ASSERT_TRUE(child.AwaitReport("modes restored"));
  child.AwaitEnd();
  EXPECT_EQ(child.report().substr(child.report().find("presented")),
            "presented\nkey 2d78\nstopped\nkey 1071\nmodes restored\n");
  EXPECT_EQ(Occurrences(child.output(), kColourQuestion), 1u);
  EXPECT_EQ(child.output().find(kGreyCursor), std::string::npos);
  EXPECT_EQ(Occurrences(child.output(), "\x1b]"), 1u);
}

TEST(TerminalInPty, InlineLinesStayOnTheNormalScreen) {
  PtyChild child("inline");
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.AwaitReport("presented"));
  child.Send("q");
  ASSERT_TRUE(child.AwaitReport("modes restored"));
  child.AwaitEnd();
  EXPECT_EQ(child.output().find("\x1b[?1049h"), std::string::npos);
  EXPECT_EQ(child.output().find(kColourQuestion), std::string::npos);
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
    EXPECT_EQ(output.substr(output.rfind('\x18')), "\x18" + LeaveBytes(false));
  }
}

// A signal the parent ignored, as nohup and trap '' do.
TEST(TerminalInPty, SignalsIgnoredLeaveTheProgramRunning) {
  for (int signalNumber : {SIGHUP, SIGUSR1, SIGRTMIN}) {
    SCOPED_TRACE(std::string(strsignal(signalNumber)) + ", ignored at exec");
    ChildOptions options;
    options.ignoredAtExec = signalNumber;
    PtyChild child("full", options);
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.AwaitReport("presented"));
    kill(child.pid(), signalNumber);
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
    if (c.ending) {
      ASSERT_TRUE(child.AwaitScreen(ShowsTheMenu));  // drawn before the first key is read
    }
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
  ASSERT_TRUE(child.AwaitScreen(ShowsTheMenu));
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
  const size_t leave = output.rfind('\x18');
  ASSERT_NE(leave, std::string::npos);
  EXPECT_EQ(output.substr(leave), "\x18" + LeaveBytes(false));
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

// A burst of keys (a paste, keys typed ahead) is drawn once, when none is
// left waiting: a hundred counted keys sent at once draw the last count and
// hardly more bytes than one key would.
TEST(TerminalInPty, KeysWaitingAreReadBeforeTheScreenIsDrawn) {
  PtyChild child("full");
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.AwaitScreen(ShowsTheMenu));
  const size_t before = child.output().size();
  child.Send(std::string(100, 'c'));
  ASSERT_TRUE(child.AwaitScreen([](const VirtualTerminal& terminal) {
    return terminal.Line(0).substr(0, 9) == "count 100" && terminal.Cursor().row == 21;
  }));
  EXPECT_LT(child.output().size() - before, 200u) << "drawn once for each key";
  EXPECT_EQ(Occurrences(child.report(), "key 2e63"), 100u);
  child.Send("q");
  ASSERT_TRUE(child.AwaitReport("modes restored"));
  child.AwaitEnd();
}

// A paste of many reads' worth is taken whole and in order: no key lost
// where one read ends and the next begins, none lost to a full queue.
TEST(TerminalInPty, APasteOfManyReadsIsTakenWholeAndInOrder) {
  const struct {
    char character;
    const char* report;
  } keys[] = {{'a', "key 1e61\n"}, {'s', "key 1f73\n"}, {'d', "key 2064\n"}, {'f', "key 2166\n"},
              {'j', "key 246a\n"}, {'k', "key 256b\n"}, {'l', "key 266c\n"}};
  std::string paste;
  std::string reports = "presented\n";
  for (size_t i = 0; paste.size() < 5 * kKeyReadSize; ++i) {
    const auto& key = keys[(i * 31 + i / 13) % std::size(keys)];
    paste += key.character;
    reports += key.report;
  }
  PtyChild child("full");
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.AwaitScreen(ShowsTheMenu));
  ASSERT_TRUE(child.SendWhileReading(paste + "q"));
  ASSERT_TRUE(child.AwaitReport("modes restored"));
  child.AwaitEnd();
  EXPECT_EQ(child.report(), reports + "key 1071\nmodes restored\n");
}

// A present of what the terminal shows already writes nothing: between two
// such presents and the beep after them only the bell comes.
TEST(TerminalInPty, AnUnchangedScreenWritesNothing) {
  PtyChild child("full");
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.AwaitScreen(ShowsTheMenu));
  ASSERT_TRUE(child.AwaitReport("presented"));
  const size_t before = child.output().size();
  const size_t bells = Occurrences(child.output(), "\a");
  child.Send("u");
  ASSERT_TRUE(child.AwaitReport("key 1675"));
  child.Send("b");
  ASSERT_TRUE(child.AwaitOutput("\a", bells + 1));
  EXPECT_EQ(child.output().substr(before), "\a");
  child.Send("q");
  ASSERT_TRUE(child.AwaitReport("modes restored"));
  child.AwaitEnd();
}

int AnsiIndex(int cgaColour) { return (cgaColour & 0x0A) | ((cgaColour & 1) << 2) | ((cgaColour & 4) >> 2); }

// Whether the terminal holds the model's cells seen through `view`: every
// glyph and background, the foreground and blink of every glyph that is not
// blank, and the cursor. With `report`, each mismatch is a failure.
bool ShowsView(const VirtualTerminal& terminal, const Screen& model, const View& view, bool report = false) {
  int mismatches = 0;
  for (int row = 0; row < view.rows && mismatches < 5; ++row) {
    for (int column = 0; column < view.columns && mismatches < 5; ++column) {
      const Cell& cell = model.cells[view.top + row][view.left + column];
      const VTermScreenCell shown = terminal.CellAt(row, column);
      const uint32_t glyph = Cp437ToUnicode(cell.character);
      const uint32_t shownGlyph = shown.chars[0] == 0 ? ' ' : shown.chars[0];
      const auto colourIs = [](const VTermColor& colour, int cga) {
        return VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx == AnsiIndex(cga);
      };
      bool same = shownGlyph == glyph && colourIs(shown.bg, (cell.attribute >> 4) & 7);
      if (glyph != ' ') {
        same = same && colourIs(shown.fg, cell.attribute & 0x0F) &&
               shown.attrs.blink == ((cell.attribute & kAttributeBlink) != 0);
      }
      if (same) continue;
      ++mismatches;
      if (report) {
        ADD_FAILURE() << "terminal row " << row << " column " << column << ": wanted byte " << int{cell.character}
                      << " attribute " << int{cell.attribute} << ", shows U+" << std::hex << shownGlyph;
      }
    }
  }
  const VTermPos cursor = terminal.Cursor();
  const bool cursorRight = cursor.row == model.cursorRow - view.top && cursor.col == model.cursorColumn - view.left;
  if (report) {
    EXPECT_TRUE(cursorRight) << "cursor at " << cursor.row << ", " << cursor.col;
  }
  return mismatches == 0 && cursorRight;
}

void AwaitView(PtyChild* child, const Screen& model, const View& view) {
  if (!child->AwaitScreen([&](const VirtualTerminal& terminal) { return ShowsView(terminal, model, view); })) {
    ShowsView(child->terminal(), model, view, true);
  }
}

// A terminal smaller than the model shows the part around the cursor: at
// 80x24 model rows 1 to 24 at the menu, 2 to 25 at a prompt on the last row,
// 1 to 24 at the menu again; then, at each size, random screens whose cursor
// jumps anywhere (to the last row half of the time), each shown as the
// view moved from the one before.
TEST(TerminalInPty, ASmallTerminalShowsThePartAroundTheCursor) {
  ChildOptions rows24;
  rows24.rows = 24;
  PtyChild child("full", rows24);
  ASSERT_TRUE(child.Started());
  Screen model = MenuLikeScreen();
  AwaitView(&child, model, {false, 0, 0, 24, 80});

  child.Send("p");
  PutText(&model, 24, 0, "Enter your DMP directory: ", 0x0A);
  model.cursorRow = 24;
  model.cursorColumn = 26;
  AwaitView(&child, model, {false, 1, 0, 24, 80});
  EXPECT_EQ(child.terminal().Line(0).substr(23, 8), "Written ");
  EXPECT_EQ(child.terminal().Line(23).substr(0, 26), "Enter your DMP directory: ");

  child.Send("m");
  model = MenuLikeScreen();
  View view = {false, 0, 0, 24, 80};
  AwaitView(&child, model, view);

  // Where the view goes depends on the frames drawn before: each change is
  // followed by a key that only beeps, which draws it before the next.
  size_t bells = Occurrences(child.output(), "\a");  // the cursor colour's OSC ends in one
  Random random = {1};
  for (const TerminalSize size : {TerminalSize{80, 24}, TerminalSize{71, 20}, TerminalSize{40, 10}}) {
    child.Resize(size.rows, size.columns);
    view = ViewOf(view, model, size);
    AwaitView(&child, model, view);
    for (int change = 0; change < 60 && !HasFailure(); ++change) {
      SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows) + ", random change " +
                   std::to_string(change));
      child.Send("rb");
      ASSERT_TRUE(child.AwaitOutput("\a", ++bells));
      ChangeAtRandom(&random, &model);
      if (random.Below(2) == 0) model.cursorRow = 24;  // as the child does
      view = ViewOf(view, model, size);
      AwaitView(&child, model, view);
    }
  }
  child.Send("q");
  ASSERT_TRUE(child.AwaitReport("modes restored"));
  child.AwaitEnd();
}

// Below 40x10 a request to enlarge the terminal shows, and no key typed while
// it shows reaches the program, except Ctrl-C, which it names, and which ends
// the input (setup then ends without saving). A resize to a usable size
// draws the screen again.
TEST(TerminalInPty, BelowTheSmallestViewKeysAreDroppedAndCtrlCLeaves) {
  PtyChild child("full");
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.AwaitScreen(ShowsTheMenu));

  child.Resize(9, 70);
  ASSERT_TRUE(child.AwaitOutput("Press Ctrl-C to leave without saving."));
  EXPECT_EQ(child.terminal().Line(0).substr(0, 57), "Please enlarge the terminal to at least 40x10 (now 70x9).");
  EXPECT_EQ(child.terminal().Line(1).substr(0, 37), "Press Ctrl-C to leave without saving.");
  child.Send("c1\r");

  child.Resize(24, 80);
  ASSERT_TRUE(child.AwaitScreen(ShowsTheMenu));
  child.Send("c");
  ASSERT_TRUE(child.AwaitReport("key 2e63"));
  ASSERT_TRUE(
      child.AwaitScreen([](const VirtualTerminal& terminal) { return terminal.Line(0).substr(0, 7) == "count 1"; }));
  EXPECT_EQ(child.report().find("key 0231"), std::string::npos) << child.report();
  EXPECT_EQ(Occurrences(child.report(), "key 2e63"), 1u) << child.report();

  child.Resize(10, 39);  // the request wraps at words
  ASSERT_TRUE(child.AwaitOutput("(now 39x10)."));
  EXPECT_EQ(child.terminal().Line(0).substr(0, 33), "Please enlarge the terminal to at");
  child.Send("\x03");
  ASSERT_TRUE(child.AwaitReport("modes restored"));
  const int status = child.AwaitEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(child.report().find("key 2e03"), std::string::npos) << "Ctrl-C reached the program";
  EXPECT_TRUE(SameModes(child.CurrentModes(), child.StartModes()));
}

// Whether an erase (ED, EL, ECH, or a line inserted or deleted) comes while a
// background colour other than the terminal's own is set: what a terminal
// without back-colour erase would fill with its own background.
bool ErasesInAColour(const std::string& output) {
  bool coloured = false;
  for (size_t at = output.find("\x1b["); at != std::string::npos; at = output.find("\x1b[", at + 2)) {
    size_t end = at + 2;
    while (end < output.size() && (output[end] < 0x40 || output[end] > 0x7e)) ++end;
    if (end >= output.size()) break;
    const std::string parameters = output.substr(at + 2, end - at - 2);
    const char final = output[end];
    if (final == 'm') {
      size_t from = 0;
      do {
        const size_t to = parameters.find(';', from);
        const long value = strtol(parameters.substr(from, to - from).c_str(), nullptr, 10);  // empty: 0
        if (value == 0 || value == 49) coloured = false;
        if ((value >= 40 && value <= 47) || (value >= 100 && value <= 107)) coloured = true;
        from = to == std::string::npos ? to : to + 1;
      } while (from != std::string::npos);
    } else if (strchr("JKXLM@P", final) != nullptr && !parameters.empty() && parameters[0] == '?') {
      continue;  // a private mode, not an erase
    } else if (strchr("JKXLM@P", final) != nullptr && coloured) {
      return true;
    }
  }
  return false;
}

// GNU screen erases in the terminal's own background: under it (STY set, or
// TERM screen* outside tmux) black cells are written, never erased.
TEST(TerminalInPty, NoEraseInColourUnderGnuScreen) {
  const struct {
    const char* name;
    std::vector<std::string> environment;
    bool erasesInColour;
  } cases[] = {
      {"xterm", {}, true},
      {"STY set", {"STY=4242.pts-1.host"}, false},
      {"TERM=screen", {"TERM=screen"}, false},
      {"TERM=screen-256color", {"TERM=screen-256color"}, false},
      {"tmux", {"TERM=screen", "TMUX=/tmp/tmux-0/default,42,0"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChildOptions options;
    options.environment = c.environment;
    PtyChild child("full", options);
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.AwaitScreen(ShowsTheMenu));
    child.Send("p");
    ASSERT_TRUE(child.AwaitScreen([](const VirtualTerminal& terminal) { return terminal.Cursor().row == 24; }));
    EXPECT_EQ(ErasesInAColour(child.output()), c.erasesInColour);
    Screen model = MenuLikeScreen();
    PutText(&model, 24, 0, "Enter your DMP directory: ", 0x0A);
    model.cursorRow = 24;
    model.cursorColumn = 26;
    EXPECT_TRUE(ShowsView(child.terminal(), model, kWholeModel, true));
    child.Send("q");
    ASSERT_TRUE(child.AwaitReport("modes restored"));
    child.AwaitEnd();
  }
}

}  // namespace
