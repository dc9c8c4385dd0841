#pragma once
// One accepted TLS connection: handshake, then requests read and answered one
// after the other (keep-alive) on the connection's strand, with limits on header
// and body size and a timeout on every wait for the client: a new connection must
// complete its handshake and its first request's header within the header timeout,
// a kept-alive one may idle up to the idle timeout and must then complete the
// header within the header timeout of its first byte.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include "platform/dsrest/ConnectionSet.h"
#include "platform/dsrest/RestDispatcher.h"

namespace ovisto::dsrest {

struct ConnectionLimits {
  std::size_t bodyLimit = 0;
  std::size_t headerLimit = 0;
  std::chrono::milliseconds idleTimeout{0};
  std::chrono::milliseconds headerTimeout{0};
};

class HttpsConnection : public TrackedConnection,
                        public std::enable_shared_from_this<HttpsConnection> {
 public:
  HttpsConnection(boost::asio::ip::tcp::socket&& socket,
                  std::shared_ptr<boost::asio::ssl::context> tls, const RestDispatcher& dispatcher,
                  const ConnectionLimits& limits, ConnectionSet& owner);
  ~HttpsConnection() override;
  HttpsConnection(const HttpsConnection&) = delete;
  HttpsConnection& operator=(const HttpsConnection&) = delete;

  void Run();
  void Close() override;
  std::optional<std::chrono::steady_clock::time_point> WaitingSince() const override;

 private:
  using Stream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

  void OnHandshake(boost::beast::error_code ec);
  void ReadRequest();
  void OnFirstBytes(boost::beast::error_code ec, std::size_t bytes);
  void ReadHeader();
  void OnHeader(boost::beast::error_code ec, std::size_t bytes);
  // Answers or ends the connection for a failed read; false when there was no failure.
  bool ReadFailed(boost::beast::error_code ec);
  void OnRead(boost::beast::error_code ec, std::size_t bytes);
  void SetWaiting(bool waiting);
  void Answer(HttpResponse response);
  void OnWrite(bool close, boost::beast::error_code ec, std::size_t bytes);
  void Shutdown();

  std::shared_ptr<boost::asio::ssl::context> tls_;  // outlives the stream that uses it
  Stream stream_;
  const RestDispatcher& dispatcher_;
  const ConnectionLimits limits_;
  ConnectionSet& owner_;
  std::string peerAddress_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  std::optional<HttpResponse> response_;
  bool closed_ = false;
  bool firstRequest_ = true;
  std::chrono::steady_clock::time_point headerDeadline_;
  // steady_clock ticks since the wait for the client began; 0 while busy, -1 once closing.
  std::atomic<std::int64_t> waitingSince_{0};
};

}  // namespace ovisto::dsrest
