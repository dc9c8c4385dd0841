/*
 * Adapts the shared units for the components. The folder functions ask the TVistaPaths singleton
 * for their paths. TAppVersionInfoSource attaches a Listener to the reader when it is built and
 * detaches the same listener when it is destroyed, and the listener forwards every
 * version-information change to DoChanged.
 */
#include "components/SharedServices.h"

#include "shared/SpecialFolders.h"
#include "shared/version/VersionInfoReader.h"

namespace ovisto::components {

std::string ProductDataFolder() {
  const TVistaPaths& paths = TVistaPaths::GetInstance();
  const std::string common = paths.GetCommonAppDataPath();
  // An unresolved common folder gives an empty result instead of the bare sub-path, so callers can
  // test for emptiness.
  return common.empty() ? std::string() : common + paths.GetSubPath();
}

std::string CommonAppDataFolder() {
  return TVistaPaths::GetInstance().GetCommonAppDataPath();
}

class TAppVersionInfoSource::Listener : public TVersionInfoUi {
 public:
  explicit Listener(TAppVersionInfoSource& source) : source_(source) {}
  void VersionInfoChanged(TAppVersionInfo&) override { source_.DoChanged(); }

 private:
  TAppVersionInfoSource& source_;
};

TAppVersionInfoSource::TAppVersionInfoSource(TAppVersionInfo& reader)
    : reader_(reader), listener_(std::make_unique<Listener>(*this)) {
  // The same listener pointer is detached in the destructor, so the reader is never left holding a
  // listener that has been freed.
  reader_.Dispatch({CM_VERSIONINFOUI_ATTACH, listener_.get()});
}

TAppVersionInfoSource::~TAppVersionInfoSource() {
  reader_.Dispatch({CM_VERSIONINFOUI_DETACH, listener_.get()});
}

QString TAppVersionInfoSource::QueryStringValue(const QString& name) const {
  // The name and the result pass through std::string with UTF-8 conversion in both directions.
  return QString::fromStdString(reader_.QueryStringValue(name.toStdString()));
}

}  // namespace ovisto::components
