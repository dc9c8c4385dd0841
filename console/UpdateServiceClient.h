#pragma once

// TdmTOLUClient, the console's link to the maker's update service (server class TTOLU): the
// four remote methods over the service's DataSnap REST interface on HTTPS, and the HTTPS
// liveness probe with its 14-minute cache.
//
// Where the service is comes from "tolu.ini" in the program's folder (section "Server"), read
// afresh at every Conectar and every probe, never written:
//   HostName              the service's host (default kUpdateServiceHost)
//   RestPort              the port of its REST interface (default "8081")
//   ConnectTimeout        milliseconds to make the connection (default "2000")
//   CommunicationTimeout  milliseconds for an answer once connected (default "3000")
//   URL                   the probe's address (default https://<HostName>:<RestPort>/datasnap/
//                         rest/TTOLU/IsAlive)
//   Port                  the service's DataSnap TCP/IP port: read for compatibility, unused
//                         (that transport is not spoken here)
// Every call and the probe verify the service's certificate and host name (the system's CAs and
// the settings' extra bundle), follow no redirect, and end within ConnectTimeout +
// CommunicationTimeout. Each call opens its own connection, so a connection the service dropped
// costs nothing: the next call connects again.
//
// One object per program, used on the window thread only; the calls block it for at most their
// time-outs. Failures of Conectar and of the remote methods raise TDBXError; CheckIsAlive never
// raises.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ovisto::console {

// The update service's host when "tolu.ini" names none.
inline constexpr const char* kUpdateServiceHost = "tolu.corvane.es";

// A failure of the update service's connection or of one of its methods: the HTTP status of a
// refused call, 0 for a transport failure.
class TDBXError : public std::runtime_error {
 public:
  TDBXError(int errorCode, const std::string& message)
      : std::runtime_error(message), errorCode_(errorCode) {}
  int ErrorCode() const { return errorCode_; }

 private:
  int errorCode_;
};

struct UpdateServiceSettings {
  std::filesystem::path iniFolder;  // where "tolu.ini" lies: the program's folder
  std::string caFile;               // an extra CA bundle to trust; empty: the system's
  // The clock of the probe's cache.
  std::function<std::chrono::system_clock::time_point()> now = [] {
    return std::chrono::system_clock::now();
  };
};

class TdmTOLUClient {
 public:
  explicit TdmTOLUClient(UpdateServiceSettings settings);

  // Reads "tolu.ini" and takes its values for the next calls; true. A value that cannot be used
  // (a host that is no plain host name, a port or time-out that is no number) raises TDBXError
  // "Error abriendo conexión remota:\r\n<reason>"; the connection stays as it was.
  bool Conectar();
  // Forgets the connection: the remote methods raise until the next Conectar.
  void Desconectar();
  bool Connected() const { return connected_; }

  // Whether the service answered an https GET of the probe's address with a 2xx status within
  // two attempts. The result is kept: a probe less than 15 whole minutes after the previous
  // one answers the previous result without asking again (failures too).
  bool CheckIsAlive();

  // The remote methods of TTOLU. Texts answer the service's comma text.
  std::string GetDatosAPP(const std::string& programCode);
  std::string GetActualizaciones(const std::string& programCode);
  std::string GetActualizaciones2(const std::string& programCode, std::int32_t customerNumber);
  std::int32_t InsertLOG(const std::string& hostName, const std::string& system,
                         const std::string& text, std::int32_t number);

  // The service's host as of the last Conectar: installers are fetched from it only.
  const std::string& HostName() const { return host_; }
  const std::string& CaFile() const { return settings_.caFile; }

 private:
  struct Endpoint {
    std::string host;
    std::string port;
    std::chrono::milliseconds connectTimeout;
    std::chrono::milliseconds communicationTimeout;
    std::string probeUrl;
  };
  Endpoint ReadEndpoint() const;
  std::string Call(const std::string& method, const std::vector<std::string>& parameters);
  std::string TextResult(const std::string& method, const std::vector<std::string>& parameters);

  const UpdateServiceSettings settings_;
  bool connected_ = false;
  std::string host_;
  std::string port_;
  std::chrono::milliseconds connectTimeout_{2000};
  std::chrono::milliseconds communicationTimeout_{3000};
  std::optional<std::chrono::system_clock::time_point> lastProbe_;
  bool lastProbeResult_ = false;
};

}  // namespace ovisto::console
