#include "platform/svcmgr/ServiceHost.h"

#include <condition_variable>
#include <mutex>

#include "platform/svcmgr/ControlSignals.h"
#include "platform/svcmgr/Readiness.h"

namespace ovisto::svcmgr {

void RunService(ServiceControl& service, PidFile* pidFile) {
  service.Start();
  if (pidFile != nullptr) pidFile->Publish();
  NotifyServiceManager("READY=1");

  std::mutex mutex;
  std::condition_variable stopAsked;
  bool stopping = false;
  {
    ControlSignals signals([&](ControlRequest request) {
      switch (request) {
        case ControlRequest::Pause: service.Pause(); break;
        case ControlRequest::Continue: service.Continue(); break;
        case ControlRequest::Stop: {
          const std::lock_guard lock(mutex);
          stopping = true;
          stopAsked.notify_one();
          break;
        }
      }
    });
    std::unique_lock lock(mutex);
    stopAsked.wait(lock, [&] { return stopping; });
  }
  NotifyServiceManager("STOPPING=1");
  service.Stop();
}

}  // namespace ovisto::svcmgr
