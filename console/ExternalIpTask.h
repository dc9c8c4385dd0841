#pragma once

#include <QRunnable>
#include <functional>

namespace ovisto::console {

class TOvistoData;

// One public-address lookup, run by a thread of the data module's pool: asks the
// what-is-my-IP service and stores its answer as the module's ExternalIP (status 200: the
// address; another status: the empty text), then runs the follow-up, if any, on the same
// thread. A failure (no answer, an answer without an address) is silent and leaves ExternalIP
// as it was. The pool owns and frees the task; the data module outlives it.
class TExternalIPTask : public QRunnable {
 public:
  TExternalIPTask(TOvistoData& data, std::function<void()> followUp);

  void run() override { Invoke(); }
  void Invoke();

 private:
  TOvistoData& data_;
  std::function<void()> followUp_;
};

}  // namespace ovisto::console
