#pragma once
// One accepted TLS connection: handshake, then requests read and answered one
// after the other (keep-alive) on the connection's strand, with limits on header
// and body size and a timeout on every wait for the client.

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include "platform/dsrest/RestDispatcher.h"

namespace ovisto::dsrest {

struct ConnectionLimits {
  std::size_t bodyLimit = 0;
  std::size_t headerLimit = 0;
  std::chrono::milliseconds idleTimeout{0};
};

class HttpsConnection;

// The live connections of one server run, so that stopping can end them.
class ConnectionSet {
 public:
  void Add(const std::shared_ptr<HttpsConnection>& connection);
  void Remove(const HttpsConnection* connection);
  void CloseAll();
  std::size_t Size() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<const HttpsConnection*, std::weak_ptr<HttpsConnection>> connections_;
};

class HttpsConnection : public std::enable_shared_from_this<HttpsConnection> {
 public:
  HttpsConnection(boost::asio::ip::tcp::socket&& socket,
                  std::shared_ptr<boost::asio::ssl::context> tls, const RestDispatcher& dispatcher,
                  const ConnectionLimits& limits, ConnectionSet& owner);
  ~HttpsConnection();
  HttpsConnection(const HttpsConnection&) = delete;
  HttpsConnection& operator=(const HttpsConnection&) = delete;

  void Run();
  void Close();  // from any thread

 private:
  using Stream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

  void OnHandshake(boost::beast::error_code ec);
  void ReadRequest();
  void OnRead(boost::beast::error_code ec, std::size_t bytes);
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
};

}  // namespace ovisto::dsrest
