#pragma once

#include <memory>
#include <optional>

#include "platform/fb/AttachmentPool.h"
#include "service/data/DataModule.h"
#include "service/frame/FrameServices.h"
#include "service/host/ServiceLimits.h"
#include "service/session/SessionMethods.h"
#include "shared/version/Version.h"
#include "shared/version/VersionInfoReader.h"

namespace ovisto {

namespace svcmgr {
class PidFile;
}
class SystemDatabase;

// Everything OvistoSVC runs, made in start-up order: the data module (version values, system
// database, configuration), then what the published methods share. Run() makes the service
// class and serves until the service is stopped.
class OvistoService {
 public:
  OvistoService();
  ~OvistoService();
  OvistoService(const OvistoService&) = delete;
  OvistoService& operator=(const OvistoService&) = delete;

  // Throws StartupError when the service cannot start (it has then been logged).
  void Run(svcmgr::PidFile* pidFile);

  TOvistoData& Data() { return data_; }

 private:
  TOvistoData::StartupSteps StartupSteps();

  const ServiceLimits limits_;  // read first: a setting that cannot be read stops the start
  TAppVersionInfo versionInfo_;
  std::optional<TVersion> productVersion_;
  std::unique_ptr<SystemDatabase> systemDatabase_;
  TOvistoData data_;
  MinVersionProvider minVersion_;
  fb::AttachmentPool erpAttachments_;  // the data methods' ERP attachments, kept between calls
  FrameServices frame_;
  TSessionMethods sessionMethods_;
};

}  // namespace ovisto
