#include "tests/support/TestClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>

namespace ovisto::testing {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace net = boost::asio;

namespace {

net::ssl::context MakeClientContext(TlsVersions versions) {
  net::ssl::context tls(net::ssl::context::tls_client);
  // Certificates go unchecked because the servers use self-signed ones.
  tls.set_verify_mode(net::ssl::verify_none);
  // The security level drops to 0 only when the caller asks for versions or ciphers, so the
  // default client keeps OpenSSL's usual level. For example, ciphers "AES128-SHA" becomes
  // "AES128-SHA@SECLEVEL=0".
  if (versions.lowest != 0 || versions.highest != 0 || !versions.ciphers.empty()) {
    // Old protocol versions need the lowest security level to be offered at all.
    SSL_CTX_set_security_level(tls.native_handle(), 0);
    SSL_CTX_set_cipher_list(tls.native_handle(), versions.ciphers.empty()
                                                     ? "DEFAULT@SECLEVEL=0"
                                                     : (versions.ciphers + "@SECLEVEL=0").c_str());
  }
  // A zero bound leaves that side at the library default.
  if (versions.lowest != 0) SSL_CTX_set_min_proto_version(tls.native_handle(), versions.lowest);
  if (versions.highest != 0) SSL_CTX_set_max_proto_version(tls.native_handle(), versions.highest);
  return tls;
}

}  // namespace

TestClient::TestClient(std::uint16_t port, TlsVersions versions)
    : tls_(MakeClientContext(versions)), stream_(io_, tls_) {
  // Each operation sets its own deadline, so a hung server fails the test after 30 s instead of
  // blocking it.
  beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(30));
  beast::get_lowest_layer(stream_).connect(
      net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  stream_.handshake(net::ssl::stream_base::client);
}

TestClient::~TestClient() {
  beast::error_code ignored;
  // Only the TCP socket is shut down, with no TLS close_notify, and errors are ignored so the
  // destructor never throws.
  beast::get_lowest_layer(stream_).socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
}

Response TestClient::Send(http::verb verb, const std::string& target, const std::string& body,
                          const Headers& headers) {
  // The 11 means HTTP/1.1.
  http::request<http::string_body> request{verb, target, 11};
  request.set(http::field::host, "127.0.0.1");
  for (const auto& [name, value] : headers) request.set(name, value);
  // POST and PUT always carry the JSON content type and a body, even an empty one, so
  // prepare_payload writes Content-Length: 0.
  if (!body.empty() || verb == http::verb::post || verb == http::verb::put) {
    request.set(http::field::content_type, "application/json");
    request.body() = body;
  }
  request.prepare_payload();
  beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(30));
  http::write(stream_, request);
  return Read();
}

Response TestClient::SendRaw(const std::string& bytes) {
  beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(30));
  net::write(stream_, net::buffer(bytes));
  return Read();
}

void TestClient::Write(const std::string& bytes) {
  beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(30));
  net::write(stream_, net::buffer(bytes));
}

Response TestClient::Read() {
  Response response;
  http::response_parser<http::string_body> parser;
  // Lifting Beast's default body limit lets large JSON answers be read in full.
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());
  // buffer_ may keep bytes beyond this response, such as a pipelined next response, for the next
  // Read.
  http::read(stream_, buffer_, parser);
  return parser.release();
}

// Any error counts as closed, including end of stream, a reset or the 10 s timeout. A byte that
// does arrive is consumed, and the result is false.
bool TestClient::ServerClosed() {
  beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(10));
  char byte = 0;
  beast::error_code ec;
  stream_.read_some(net::buffer(&byte, 1), ec);
  return static_cast<bool>(ec);
}

// This returns 0 when the handshake succeeds and OpenSSL's reason code for a TLS failure. Any
// other error, such as a refused connection, gives -1.
int HandshakeFailureReason(std::uint16_t port, TlsVersions versions) {
  try {
    TestClient client(port, versions);
    return 0;
  } catch (const boost::system::system_error& e) {
    return e.code().category() == net::error::get_ssl_category() ? ERR_GET_REASON(e.code().value())
                                                                 : -1;
  }
}

std::string TestClient::Cipher() {
  return SSL_CIPHER_get_name(SSL_get_current_cipher(stream_.native_handle()));
}

// An empty string means the connection or handshake failed.
std::string NegotiatedCipher(std::uint16_t port, TlsVersions versions) {
  try {
    return TestClient(port, std::move(versions)).Cipher();
  } catch (const boost::system::system_error&) {
    return {};
  }
}

// The unreserved characters of RFC 3986 pass through, and every other byte becomes %XX in
// uppercase hex. For example, "a b/ñ" in UTF-8 becomes "a%20b%2F%C3%B1".
std::string PercentEncoded(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
    if (unreserved) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 15];
    }
  }
  return encoded;
}

}  // namespace ovisto::testing
