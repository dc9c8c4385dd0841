#include "platform/dsrest/Server.h"

#include <algorithm>
#include <cerrno>
#include <future>
#include <limits>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <sys/resource.h>

namespace ovisto::dsrest {

namespace net = boost::asio;
using net::ip::tcp;

namespace {

// Descriptors the process needs besides its connections: files, the log, database attachments
// (up to two per worker), the listener.
constexpr std::size_t kOtherDescriptors = 64;

// How many connections the descriptor limit leaves room for.
std::size_t DescriptorsForConnections(std::size_t workers) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return std::numeric_limits<std::size_t>::max();
  const std::size_t reserved = kOtherDescriptors + 2 * workers;
  return limit.rlim_cur > reserved ? static_cast<std::size_t>(limit.rlim_cur) - reserved : 1;
}

}  // namespace

Server::Server(ServerSettings settings, MethodRegistry methods, SessionObjectFactory factory)
    : settings_(std::move(settings)),
      methods_(std::move(methods)),
      sessions_(settings_.sessionTimeout, std::move(factory), settings_.sessionLimits),
      workers_(settings_.workers, settings_.queueLimit),
      dispatcher_(settings_.className, methods_, sessions_, workers_, settings_.retryAfter),
      limits_{settings_.bodyLimit, settings_.headerLimit, settings_.idleTimeout,
              settings_.headerTimeout},
      io_(static_cast<int>(std::max<std::size_t>(settings_.threads, 1))),
      control_(net::make_strand(io_)),
      sweepTimer_(control_),
      acceptTimer_(control_) {
  for (const auto& [lane, limit] : settings_.laneLimits) workers_.SetLaneLimit(lane, limit);
  for (const auto& [prefix, limit] : settings_.laneFamilyLimits)
    workers_.SetLaneFamilyLimit(prefix, limit);
}

Server::~Server() {
  Stop();
}

void Server::Start() {
  std::lock_guard lock(lifecycle_);
  if (active_) return;

  auto tls = std::make_shared<net::ssl::context>(MakeServerTlsContext(settings_.tls));
  const tcp::endpoint endpoint(net::ip::make_address(settings_.address), settings_.port);
  tcp::acceptor acceptor(control_);
  acceptor.open(endpoint.protocol());
  acceptor.set_option(net::socket_base::reuse_address(true));
  acceptor.bind(endpoint);
  acceptor.listen(net::socket_base::max_listen_connections);

  io_.restart();
  connectionLimit_ = std::max<std::size_t>(
      std::min(settings_.maxConnections, DescriptorsForConnections(settings_.workers)), 1);
  backOff_ = std::chrono::milliseconds(0);
  tls_ = std::move(tls);
  boundPort_ = acceptor.local_endpoint().port();
  acceptor_.emplace(std::move(acceptor));
  stopping_ = false;
  workers_.Start();
  Accept();
  ScheduleSweep();
  const auto threadCount = std::max<std::size_t>(settings_.threads, 1);
  for (std::size_t i = 0; i < threadCount; ++i) threads_.emplace_back([this] { io_.run(); });
  active_ = true;
}

void Server::Stop() {
  std::lock_guard lock(lifecycle_);
  if (!active_) return;
  const auto self = std::this_thread::get_id();
  if (std::any_of(threads_.begin(), threads_.end(),
                  [&](const std::thread& t) { return t.get_id() == self; })) {
    throw std::logic_error("Server::stop must not be called from a request thread");
  }

  net::post(control_, [this] {
    stopping_ = true;
    boost::system::error_code ignored;
    acceptor_->close(ignored);
    sweepTimer_.cancel();
    acceptTimer_.cancel();
    connections_.CloseAll();
  });
  // Calls still waiting are dropped, running ones end first: their answers reach connections
  // that are closing while the network threads still run.
  workers_.Stop();
  for (auto& thread : threads_) thread.join();
  threads_.clear();

  acceptor_.reset();
  tls_.reset();
  sessions_.CloseAll();
  boundPort_ = 0;
  active_ = false;
}

void Server::Accept() {
  acceptor_->async_accept(net::make_strand(io_),
                          boost::beast::bind_front_handler(&Server::OnAccept, this));
}

void Server::OnAccept(boost::beast::error_code ec, tcp::socket socket) {
  if (stopping_) return;
  // By number: out of descriptors even the error category's look-up may fail.
  if (ec.category() == net::error::get_system_category() &&
      (ec.value() == EMFILE || ec.value() == ENFILE || ec.value() == ENOBUFS ||
       ec.value() == ENOMEM)) {
    return BackOff();
  }
  backOff_ = std::chrono::milliseconds(0);
  if (!ec) {
    // At the limit the connection that has waited longest for its client makes room; when every
    // connection is busy with a request the new one is refused.
    if (connections_.Size() < connectionLimit_ || connections_.CloseOldestIdle()) {
      // Answers go out as several TLS records: without this, Nagle's algorithm holds the
      // last one back until the client's delayed ACK (tens of milliseconds per answer).
      boost::system::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      auto connection = std::make_shared<HttpsConnection>(std::move(socket), tls_, dispatcher_,
                                                          limits_, connections_);
      connections_.Add(connection);
      connection->Run();
    }
  }
  Accept();
}

void Server::BackOff() {
  connections_.CloseOldestIdle();
  backOff_ =
      std::clamp(backOff_ * 2, std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
  acceptTimer_.expires_after(backOff_);
  acceptTimer_.async_wait([this](boost::system::error_code ec) {
    if (!ec && !stopping_) Accept();
  });
}

void Server::ScheduleSweep() {
  const auto period = std::clamp(settings_.sessionTimeout / 2, std::chrono::milliseconds(10),
                                 std::chrono::milliseconds(std::chrono::minutes(1)));
  sweepTimer_.expires_after(period);
  sweepTimer_.async_wait([this](boost::system::error_code ec) {
    if (ec || stopping_) return;
    sessions_.CloseExpired();
    ScheduleSweep();
  });
}

}  // namespace ovisto::dsrest
