/*
 * The handler only sets a flag, which the program polls through EndSignalArrived to leave by its
 * normal path.
 */
#include "platform/sdl/end_signals.h"

#include <signal.h>

#include <initializer_list>

namespace {

volatile sig_atomic_t endSignalArrived = 0;

void NoteEndSignal(int) { endSignalArrived = 1; }

}  // namespace

void CatchEndSignals() {
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    struct sigaction current {};
    // A null new action only queries, so the old disposition is known before it is replaced.
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction caught {};
    caught.sa_handler = NoteEndSignal;
    sigemptyset(&caught.sa_mask);
    sigaction(signal, &caught, nullptr);
  }
}

bool EndSignalArrived() { return endSignalArrived != 0; }
