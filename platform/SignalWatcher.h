// The end signals of a session (SIGTERM at a shutdown, SIGHUP when the
// terminal or the session goes) turned into a call on the event loop. The
// handler itself only writes the signal's number to a socket; the event loop
// reads it and makes the call, where anything may be done.
#pragma once

#include <QObject>
#include <functional>
#include <initializer_list>

class QSocketNotifier;

namespace vorn {

class TSignalWatcher : public QObject {
 public:
  TSignalWatcher(std::initializer_list<int> endSignals, std::function<void(int)> onSignal);
  ~TSignalWatcher() override;

 private:
  void ReadSignal();

  std::function<void(int)> OnSignal;
  QSocketNotifier* Notifier = nullptr;
};

}  // namespace vorn
