#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace ovisto::console {

// The end of the desktop session for the console: SIGTERM, SIGHUP or SIGINT (what a session
// sends its programs when it ends), or the session manager's request to save, runs `end` once
// on the window thread, so the program ends through its own steps (window placement, data
// module, database connections) instead of being cut off. Its handlers replace the ones
// installed before (the database client library's among them, which would only close the
// connections and leave the program running); the destructor puts the default handlers back.
//
// One instance per program, made on the window thread before the data module.
class TSessionEnd : public QObject {
 public:
  explicit TSessionEnd(std::function<void()> end);
  ~TSessionEnd() override;
  TSessionEnd(const TSessionEnd&) = delete;
  TSessionEnd& operator=(const TSessionEnd&) = delete;

  // The action taken when the session ends (may be set after construction).
  void SetEnd(std::function<void()> end) { end_ = std::move(end); }

 private:
  void Ended();

  std::function<void()> end_;
  int pipe_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
  bool ended_ = false;
};

}  // namespace ovisto::console
