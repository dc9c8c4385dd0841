/*
 * Wraps pcsc-lite for the card channel. A PC/SC context is set up lazily by the first ReaderList
 * or Connect and kept until destruction. Connect replaces any earlier card handle and stores the
 * negotiated protocol and the ATR as hex, which GetResponseFromCardHex and AttrCardATRHex then
 * use. Each PC/SC failure goes to the error handler and turns into an empty or false result.
 */
#include "components/PcscCardChannel.h"

#include <PCSC/winscard.h>
#include <PCSC/wintypes.h>

namespace ovisto::components {

TPcscCardChannel::TPcscCardChannel(ErrorHandler onError) : onError_(std::move(onError)) {}

// The card handle is released before the context it was opened in.
TPcscCardChannel::~TPcscCardChannel() {
  Disconnect();
  if (context_ != 0) SCardReleaseContext(static_cast<SCARDCONTEXT>(context_));
}

// Without a handler, failures pass silently.
void TPcscCardChannel::Report(const char* operation, long result) {
  if (onError_) onError_(std::string(operation) + ": " + pcsc_stringify_error(result));
}

bool TPcscCardChannel::EnsureContext() {
  if (context_ != 0) return true;
  SCARDCONTEXT context = 0;
  const LONG result = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context);
  if (result != SCARD_S_SUCCESS) {
    Report("SCardEstablishContext", result);
    return false;
  }
  context_ = static_cast<long>(context);
  return true;
}

std::vector<std::string> TPcscCardChannel::ReaderList() {
  std::vector<std::string> readers;
  if (!EnsureContext()) return readers;
  DWORD length = 0;
  // Two calls: the first asks only for the buffer length, the second fills the buffer with names
  // each ended by NUL plus a final NUL, which the loop below splits. Having no readers gives an
  // empty list and no report.
  LONG result = SCardListReaders(static_cast<SCARDCONTEXT>(context_), nullptr, nullptr, &length);
  if (result == SCARD_E_NO_READERS_AVAILABLE) return readers;
  if (result != SCARD_S_SUCCESS) {
    Report("SCardListReaders", result);
    return readers;
  }
  std::string buffer(length, '\0');
  result = SCardListReaders(static_cast<SCARDCONTEXT>(context_), nullptr, buffer.data(), &length);
  if (result != SCARD_S_SUCCESS) {
    Report("SCardListReaders", result);
    return readers;
  }
  for (std::size_t at = 0; at < buffer.size() && buffer[at] != '\0';) {
    const std::size_t end = buffer.find('\0', at);
    readers.push_back(buffer.substr(at, end - at));
    at = end + 1;
  }
  return readers;
}

bool TPcscCardChannel::Connect(const std::string& reader) {
  // Disconnecting first means a failed connect leaves no earlier card behind.
  Disconnect();
  if (!EnsureContext()) return false;
  SCARDHANDLE card = 0;
  DWORD protocol = 0;
  LONG result =
      SCardConnect(static_cast<SCARDCONTEXT>(context_), reader.c_str(), SCARD_SHARE_SHARED,
                   SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card, &protocol);
  if (result != SCARD_S_SUCCESS) {
    Report("SCardConnect", result);
    return false;
  }
  unsigned char atr[MAX_ATR_SIZE] = {};
  DWORD atrLength = sizeof atr;
  DWORD state = 0;
  DWORD readerLength = 0;
  // SCardStatus is called only for the ATR; if it fails the new handle is released and card_ stays
  // 0.
  result = SCardStatus(card, nullptr, &readerLength, &state, &protocol, atr, &atrLength);
  if (result != SCARD_S_SUCCESS) {
    Report("SCardStatus", result);
    SCardDisconnect(card, SCARD_LEAVE_CARD);
    return false;
  }
  card_ = static_cast<long>(card);
  protocol_ = protocol;
  atrHex_ = BytesToHex(std::vector<std::uint8_t>(atr, atr + atrLength));
  return true;
}

void TPcscCardChannel::Disconnect() {
  if (card_ != 0) SCardDisconnect(static_cast<SCARDHANDLE>(card_), SCARD_LEAVE_CARD);
  card_ = 0;
  atrHex_.clear();
}

std::string TPcscCardChannel::GetResponseFromCardHex(std::string_view apduHex) {
  const auto apdu = HexToBytes(apduHex);
  if (!apdu || apdu->empty()) {
    if (onError_) onError_("APDU no válida");
    return {};
  }
  if (card_ == 0) {
    if (onError_) onError_("No hay ninguna tarjeta conectada");
    return {};
  }
  // The protocol header follows the protocol stored by Connect: T=1 gets its own, anything else
  // T=0.
  const SCARD_IO_REQUEST* sendPci = protocol_ == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
  // Room for 258 response bytes plus the two status words; answerLength comes back as the number
  // actually received.
  unsigned char answer[258 + 2] = {};
  DWORD answerLength = sizeof answer;
  const LONG result =
      SCardTransmit(static_cast<SCARDHANDLE>(card_), sendPci, apdu->data(),
                    static_cast<DWORD>(apdu->size()), nullptr, answer, &answerLength);
  if (result != SCARD_S_SUCCESS) {
    Report("SCardTransmit", result);
    return {};
  }
  return BytesToHex(std::vector<std::uint8_t>(answer, answer + answerLength));
}

}  // namespace ovisto::components
