#pragma once

// What the components take from the shared units, in one place: the program's data folders
// and the version-information reader. Nothing else in components/ includes a header of
// shared/.

#include <QString>
#include <memory>
#include <string>

#include "components/VersionInfoLabels.h"

namespace ovisto {
class TAppVersionInfo;
}

namespace ovisto::components {

// The common application-data folder followed by the product sub-path, without a trailing
// slash (for example "/var/lib/Corvane/Ovisto"): home of DEC.ini, display.log and pics_cache.
// Empty when the common folder cannot be resolved.
std::string ProductDataFolder();

// The common application-data folder alone (category pictures live in its "Informes" folder).
std::string CommonAppDataFolder();

// A program's version-information reader as a source for version labels: its values, and
// its changes passed on to the attached labels. The reader must outlive the source.
class TAppVersionInfoSource : public TVersionInfoSource {
 public:
  explicit TAppVersionInfoSource(TAppVersionInfo& reader);
  ~TAppVersionInfoSource() override;

  QString QueryStringValue(const QString& name) const override;

 private:
  class Listener;
  TAppVersionInfo& reader_;
  std::unique_ptr<Listener> listener_;
};

}  // namespace ovisto::components
