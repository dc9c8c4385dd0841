#pragma once

// A card channel over PC/SC (pcsc-lite): lists the readers, connects to the card in one of
// them (shared, T=0 or T=1) and exchanges APDUs. Failures answer empty texts and are reported
// through OnError with the PC/SC message; APDU contents and card data are never reported.
//
// One owner thread. Needs the pcscd daemon; without it every call fails and reports so.

#include <functional>
#include <string>
#include <vector>

#include "components/CardChannel.h"

namespace ovisto::components {

class TPcscCardChannel : public TCardChannel {
 public:
  using ErrorHandler = std::function<void(const std::string& message)>;

  explicit TPcscCardChannel(ErrorHandler onError = {});
  ~TPcscCardChannel() override;
  TPcscCardChannel(const TPcscCardChannel&) = delete;
  TPcscCardChannel& operator=(const TPcscCardChannel&) = delete;

  std::vector<std::string> ReaderList();
  // Connects to the card in `reader` and reads its ATR; false (reported) without a card.
  bool Connect(const std::string& reader);
  void Disconnect();
  bool Connected() const { return card_ != 0; }

  std::string AttrCardATRHex() const override { return atrHex_; }
  std::string GetResponseFromCardHex(std::string_view apduHex) override;

 private:
  bool EnsureContext();
  void Report(const char* operation, long result);

  ErrorHandler onError_;
  long context_ = 0;
  long card_ = 0;
  unsigned long protocol_ = 0;
  std::string atrHex_;
};

}  // namespace ovisto::components
