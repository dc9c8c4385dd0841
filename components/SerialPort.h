#pragma once

// A serial line opened by device name for reading and writing, exclusively (TIOCEXCL and an
// flock, so a second opener fails even as root), configured from a settings text in the form
// "baud=9600 parity=N data=8 stop=1", raw (no character translation).
//
// Only terminal devices are opened: a regular file or any other non-terminal is refused.
// One owner thread; closed by the destructor.

#include <string>
#include <string_view>
#include <system_error>

namespace ovisto::components {

class TSerialPort {
 public:
  TSerialPort() = default;
  ~TSerialPort();
  TSerialPort(const TSerialPort&) = delete;
  TSerialPort& operator=(const TSerialPort&) = delete;

  // Opens an existing terminal device. On failure the port stays closed and `error` says why.
  bool Open(const std::string& device, std::error_code& error);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

  // Applies the settings text. False, with the port and its settings unchanged, when the text
  // is not understood or the device refuses it.
  bool Configure(std::string_view settings, std::error_code& error);

  // Writes every byte (retrying short writes); false with `error` set on failure.
  bool Write(std::string_view bytes, std::error_code& error);

 private:
  int fd_ = -1;
};

}  // namespace ovisto::components
