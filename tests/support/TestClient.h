#pragma once
// A small blocking HTTPS client for the tests: one keep-alive TLS connection to
// 127.0.0.1, no certificate verification.

#include <cstdint>
#include <map>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

namespace ovisto::testing {

using Response = boost::beast::http::response<boost::beast::http::string_body>;
using Headers = std::map<std::string, std::string>;

struct TlsVersions {
  int lowest = 0;       // 0: the library's default
  int highest = 0;      // 0: the library's default
  std::string ciphers;  // TLS 1.2 suites offered, in the client's order; empty: the default
};

class TestClient {
 public:
  explicit TestClient(std::uint16_t port, TlsVersions versions = {});
  ~TestClient();

  Response Send(boost::beast::http::verb verb, const std::string& target,
                const std::string& body = {}, const Headers& headers = {});
  Response Get(const std::string& target, const Headers& headers = {}) {
    return Send(boost::beast::http::verb::get, target, {}, headers);
  }
  // Writes raw bytes and reads one response (for malformed or oversized requests).
  Response SendRaw(const std::string& bytes);
  // Writes raw bytes only (a client that sends its request slowly).
  void Write(const std::string& bytes);
  // True when the server closed the connection (read gives end of stream or an error).
  bool ServerClosed();
  // The cipher suite of the connection.
  std::string Cipher();

 private:
  Response Read();

  boost::asio::io_context io_;
  boost::asio::ssl::context tls_;
  boost::beast::ssl_stream<boost::beast::tcp_stream> stream_;
  boost::beast::flat_buffer buffer_;
};

// The OpenSSL reason code of a failed TLS handshake with these versions allowed
// (ERR_GET_REASON), 0 when the handshake succeeds.
int HandshakeFailureReason(std::uint16_t port, TlsVersions versions);

// The cipher suite a handshake with these versions and suites agrees on; empty when it fails.
std::string NegotiatedCipher(std::uint16_t port, TlsVersions versions);

// A text as one URL path segment: every byte but the unreserved ones as %XX.
std::string PercentEncoded(const std::string& text);

}  // namespace ovisto::testing
