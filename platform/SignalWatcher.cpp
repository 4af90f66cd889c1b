/*
 * Passes signals from handler to event loop through one socket pair, made by the first watcher and
 * kept for the process; the handler is installed only once the reading end is watched.
 */
#include "platform/SignalWatcher.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace vorn {
namespace {

// [0] written by the handler, [1] read by the event loop.
int SignalSocket[2] = {-1, -1};

void WriteSignalNumber(int signal) {
  // The write may change errno, which the interrupted code may be about to read.
  int saved = errno;
  unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] ssize_t ignored = ::write(SignalSocket[0], &number, 1);
  errno = saved;
}

}  // namespace

TSignalWatcher::TSignalWatcher(std::initializer_list<int> endSignals, std::function<void(int)> onSignal)
    : OnSignal(std::move(onSignal)) {
  if (SignalSocket[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, SignalSocket) != 0)
    return;  // the signals then keep their usual effect
  Notifier = new QSocketNotifier(SignalSocket[1], QSocketNotifier::Read, this);
  connect(Notifier, &QSocketNotifier::activated, this, [this] { ReadSignal(); });
  struct sigaction action {};
  action.sa_handler = WriteSignalNumber;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : endSignals) ::sigaction(signal, &action, nullptr);
}

TSignalWatcher::~TSignalWatcher() = default;

// Reads until the non-blocking socket is empty, so signals that arrived together each get their
// own call, in order.
void TSignalWatcher::ReadSignal() {
  unsigned char number = 0;
  while (::read(SignalSocket[1], &number, 1) == 1) OnSignal(number);
}

}  // namespace vorn
