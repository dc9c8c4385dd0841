#pragma once
// The HTTPS REST server: a listener, network threads sharing one io_context (each
// connection on its own strand), a worker pool that runs the method calls, the
// session store and the method registry.
//
//   MethodRegistry methods;
//   methods.Add("OnLine", &TOvistoServerMethods::OnLine);
//   Server server(settings, std::move(methods),
//                 [](Session& s) { return std::make_unique<TOvistoServerMethods>(s); });
//   server.Start();   // loads certificate and key, binds, serves
//   server.Stop();    // closes the listener and every connection, ends every session
//
// Start() and Stop() are called from the controlling thread, never from a request.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include "platform/dsrest/HttpsConnection.h"
#include "platform/dsrest/MethodRegistry.h"
#include "platform/dsrest/RestDispatcher.h"
#include "platform/dsrest/SessionManager.h"
#include "platform/dsrest/TlsContext.h"
#include "platform/dsrest/WorkerPool.h"

namespace ovisto::dsrest {

struct ServerSettings {
  std::string address = "0.0.0.0";
  std::uint16_t port = 8086;     // 0: any free port, see Server::Port()
  std::size_t threads = 8;       // network threads: TLS, reads, writes and inline methods
  std::size_t workers = 16;      // threads that run method calls (database work)
  std::size_t queueLimit = 256;  // calls waiting per lane; beyond: 503
  std::map<std::string, std::size_t> laneLimits;  // calls of a lane running at once
  // Calls running at once in each lane whose name begins with the prefix (see WorkerPool).
  std::map<std::string, std::size_t> laneFamilyLimits;
  std::chrono::seconds retryAfter{1};  // Retry-After of the busy answer
  SessionLimits sessionLimits;
  std::string className = "TOvistoServerMethods";
  TlsSettings tls;
  std::size_t bodyLimit = 1024 * 1024;
  std::size_t headerLimit = 64 * 1024;  // request line and header fields; URLs carry JSON
  // Connections at once, kept below the process's descriptor limit; a new one beyond it takes
  // the place of the connection that has waited longest for its client, or is refused.
  std::size_t maxConnections = 1000;
  // Until the handshake and the first request's header are done, and from the first byte of a
  // later request to the end of its header.
  std::chrono::milliseconds headerTimeout = std::chrono::seconds(10);
  std::chrono::milliseconds idleTimeout = std::chrono::seconds(60);  // any other wait
  std::chrono::milliseconds sessionTimeout = std::chrono::minutes(20);
};

class Server {
 public:
  Server(ServerSettings settings, MethodRegistry methods, SessionObjectFactory factory);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Loads the certificate files again, binds and starts the workers. No change
  // when already active. Throws TlsError or boost::system::system_error.
  void Start();
  // Closes the listener and every connection, waits for running calls to end,
  // ends every session. No change when not active.
  void Stop();
  bool IsActive() const noexcept { return active_; }

  std::uint16_t Port() const noexcept { return boundPort_; }  // bound port while active, else 0
  // The connections allowed at once while active: maxConnections, or less when the descriptor
  // limit (RLIMIT_NOFILE) leaves no room for that many.
  std::size_t ConnectionLimit() const noexcept { return connectionLimit_; }
  std::size_t Connections() const { return connections_.Size(); }
  const ServerSettings& Settings() const noexcept { return settings_; }
  SessionManager& Sessions() noexcept { return sessions_; }
  const WorkerPool& Workers() const noexcept { return workers_; }
  const MethodRegistry& Methods() const noexcept { return methods_; }

 private:
  void Accept();
  void OnAccept(boost::beast::error_code ec, boost::asio::ip::tcp::socket socket);
  // Out of descriptors: an idle connection gives its own back, and accepting waits a little.
  void BackOff();
  void ScheduleSweep();

  const ServerSettings settings_;
  const MethodRegistry methods_;
  SessionManager sessions_;
  WorkerPool workers_;
  const RestDispatcher dispatcher_;
  const ConnectionLimits limits_;

  std::mutex lifecycle_;
  std::atomic<bool> active_{false};
  std::atomic<std::uint16_t> boundPort_{0};
  boost::asio::io_context io_;
  boost::asio::strand<boost::asio::io_context::executor_type> control_;
  std::optional<boost::asio::ip::tcp::acceptor> acceptor_;
  boost::asio::steady_timer sweepTimer_;
  boost::asio::steady_timer acceptTimer_;
  std::chrono::milliseconds backOff_{0};  // used on the control strand only
  std::atomic<std::size_t> connectionLimit_{0};
  std::shared_ptr<boost::asio::ssl::context> tls_;
  ConnectionSet connections_;
  bool stopping_ = false;  // used on the control strand only
  std::vector<std::thread> threads_;
};

}  // namespace ovisto::dsrest
