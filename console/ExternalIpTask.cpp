#include "console/ExternalIpTask.h"

#include <exception>

#include "console/DataModule.h"
#include "console/PublicAddress.h"

namespace ovisto::console {

TExternalIPTask::TExternalIPTask(TOvistoData& data, std::function<void()> followUp)
    : data_(data), followUp_(std::move(followUp)) {}

void TExternalIPTask::Invoke() {
  std::string address;
  try {
    address = LookUpPublicAddress(data_.Outside(), data_.UserAgent(), &data_.Stopping());
  } catch (const std::exception&) {
    return;  // the address stays as it was; nothing is shown or logged
  }
  data_.SetExternalIP(address);
  if (!address.empty() && followUp_) followUp_();
}

}  // namespace ovisto::console
