/*
 * Wraps a POSIX file descriptor for a serial terminal. Open checks that the device is a
 * character-device terminal and takes exclusive locks on it. Configure reads the current termios,
 * rewrites it from the settings text and applies it at once. Write loops until every byte is sent.
 * fd_ is -1 while the port is closed, and Configure and Write then report bad_file_descriptor.
 * Failures come back as a std::error_code built from errno or from a fixed std::errc.
 */
#include "components/SerialPort.h"

#include <cerrno>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace ovisto::components {

namespace {

// Must run straight after the failing system call, before close or anything else can change errno.
std::error_code LastError() {
  return {errno, std::generic_category()};
}

// A rate missing from the table makes the settings text invalid, and Configure then reports
// invalid_argument.
bool BaudConstant(int baud, speed_t& speed) {
  static const std::map<int, speed_t> kSpeeds = {
      {110, B110},     {300, B300},     {600, B600},       {1200, B1200},
      {2400, B2400},   {4800, B4800},   {9600, B9600},     {19200, B19200},
      {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400}};
  const auto found = kSpeeds.find(baud);
  if (found == kSpeeds.end()) return false;
  speed = found->second;
  return true;
}

// "baud=9600 parity=N data=8 stop=1" onto a copy of the current settings; false when a word is
// not understood.
bool ApplySettingsText(std::string_view text, termios& settings) {
  // Raw mode is set on the copy of the current settings before any word is read, so fields the
  // text does not name keep what cfmakeraw leaves. CLOCAL ignores modem-control lines and CREAD
  // enables the receiver.
  cfmakeraw(&settings);
  settings.c_cflag |= CLOCAL | CREAD;
  std::istringstream words{std::string(text)};
  std::string word;
  while (words >> word) {
    const auto equals = word.find('=');
    if (equals == std::string::npos) return false;
    std::string key = word.substr(0, equals);
    const std::string value = word.substr(equals + 1);
    // Only the key is folded to lower case; the values are compared exactly, except the parity
    // letter, which is upper-cased.
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (value.empty()) return false;
    if (key == "baud") {
      speed_t speed = 0;
      int baud = 0;
      try {
        baud = std::stoi(value);
      } catch (const std::exception&) {
        return false;
      }
      if (!BaudConstant(baud, speed)) return false;
      cfsetispeed(&settings, speed);
      cfsetospeed(&settings, speed);
    } else if (key == "parity") {
      const char parity = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
      if (value.size() != 1) return false;
      // Both parity bits are cleared first, so "N" leaves parity off and "E" cannot inherit
      // PARODD.
      settings.c_cflag &= ~(PARENB | PARODD);
      if (parity == 'E') {
        settings.c_cflag |= PARENB;
      } else if (parity == 'O') {
        settings.c_cflag |= PARENB | PARODD;
      } else if (parity != 'N') {
        return false;
      }
    } else if (key == "data") {
      // The character-size field is cleared before one CSn value is set, because the CSn values
      // share bits.
      settings.c_cflag &= ~CSIZE;
      if (value == "5") {
        settings.c_cflag |= CS5;
      } else if (value == "6") {
        settings.c_cflag |= CS6;
      } else if (value == "7") {
        settings.c_cflag |= CS7;
      } else if (value == "8") {
        settings.c_cflag |= CS8;
      } else {
        return false;
      }
    } else if (key == "stop") {
      if (value == "1") {
        settings.c_cflag &= ~CSTOPB;
      } else if (value == "2") {
        settings.c_cflag |= CSTOPB;
      } else {
        return false;
      }
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

TSerialPort::~TSerialPort() {
  Close();
}

void TSerialPort::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

bool TSerialPort::Open(const std::string& device, std::error_code& error) {
  Close();
  // O_NOCTTY keeps the device from becoming the process's controlling terminal, and O_CLOEXEC
  // keeps the descriptor from passing to programs started with exec.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = LastError();
    return false;
  }
  struct stat info {};
  // Anything that is not a character device that isatty accepts is refused with
  // inappropriate_io_control_operation, and its descriptor is closed.
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || !::isatty(fd)) {
    ::close(fd);
    error = std::make_error_code(std::errc::inappropriate_io_control_operation);
    return false;
  }
  // errno is taken before close, because close could overwrite it; closing also drops the flock if
  // only the ioctl failed.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
    error = LastError();
    ::close(fd);
    return false;
  }
  // The descriptor is stored only after every check has passed. Close ran at the start, so after
  // any failure the port is closed.
  fd_ = fd;
  return true;
}

bool TSerialPort::Configure(std::string_view settingsText, std::error_code& error) {
  if (fd_ < 0) {
    error = std::make_error_code(std::errc::bad_file_descriptor);
    return false;
  }
  termios settings{};
  // Starting from the device's current settings keeps the fields the text does not cover, such as
  // the control characters.
  if (::tcgetattr(fd_, &settings) != 0) {
    error = LastError();
    return false;
  }
  // Parsing changes only the local copy, so a rejected text leaves the device as it was.
  if (!ApplySettingsText(settingsText, settings)) {
    error = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  if (::tcsetattr(fd_, TCSANOW, &settings) != 0) {
    error = LastError();
    return false;
  }
  return true;
}

bool TSerialPort::Write(std::string_view bytes, std::error_code& error) {
  if (fd_ < 0) {
    error = std::make_error_code(std::errc::bad_file_descriptor);
    return false;
  }
  while (!bytes.empty()) {
    // write may send fewer bytes than asked; remove_prefix drops what went out, and EINTR retries
    // the same call. An empty input returns true without calling write.
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      error = LastError();
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace ovisto::components
