/*
 * Drives one accepted TLS connection as a chain of asynchronous handlers on the stream's executor.
 * The chain runs handshake, optional wait for the first bytes, header read, body read, dispatch,
 * write, then back to the next request or to TLS shutdown. Each handler holds a shared reference
 * to the connection, so it lives until the last pending operation finishes and its destructor then
 * leaves the owning set. Only waitingSince_ is touched from other threads (Close and
 * WaitingSince). Every other member is used only inside handlers run on the stream's executor.
 */
#include "platform/dsrest/HttpsConnection.h"

#include <algorithm>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

namespace ovisto::dsrest {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace net = boost::asio;

HttpsConnection::HttpsConnection(net::ip::tcp::socket&& socket,
                                 std::shared_ptr<net::ssl::context> tls,
                                 const RestDispatcher& dispatcher, const ConnectionLimits& limits,
                                 ConnectionSet& owner)
    : tls_(std::move(tls)),
      stream_(std::move(socket), *tls_),
      dispatcher_(dispatcher),
      limits_(limits),
      owner_(owner) {
  // The peer may already be gone when the connection is built; peerAddress_ then stays empty
  // rather than throwing.
  beast::error_code ec;
  auto endpoint = beast::get_lowest_layer(stream_).socket().remote_endpoint(ec);
  if (!ec) peerAddress_ = endpoint.address().to_string();
}

HttpsConnection::~HttpsConnection() {
  // Runs once the last handler has dropped its reference, which is why ConnectionSet never drops
  // references while holding its lock.
  owner_.Remove(this);
}

void HttpsConnection::Run() {
  // Marked waiting before anything runs, so a connection still in its handshake can already be
  // chosen by CloseOldestIdle.
  SetWaiting(true);
  net::dispatch(stream_.get_executor(), [self = shared_from_this()] {
    // The handshake and the first request's header share one deadline.
    self->headerDeadline_ = std::chrono::steady_clock::now() + self->limits_.headerTimeout;
    // Set once here and reused by ReadHeader for the first request, so handshake plus header share
    // the whole header timeout.
    beast::get_lowest_layer(self->stream_).expires_at(self->headerDeadline_);
    self->stream_.async_handshake(net::ssl::stream_base::server,
                                  beast::bind_front_handler(&HttpsConnection::OnHandshake, self));
  });
}

void HttpsConnection::Close() {
  // -1 is never overwritten by SetWaiting, so a closing connection reports no waiting time and
  // cannot be picked again.
  waitingSince_ = -1;
  // Close may come from any thread, so closed_ and the socket are touched only in a handler queued
  // on the connection's executor.
  net::post(stream_.get_executor(), [self = shared_from_this()] {
    self->closed_ = true;
    beast::get_lowest_layer(self->stream_).close();
  });
}

std::optional<std::chrono::steady_clock::time_point> HttpsConnection::WaitingSince() const {
  const std::int64_t ticks = waitingSince_;
  // Both 0 (busy) and -1 (closing) give nothing.
  if (ticks <= 0) return std::nullopt;
  return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(ticks));
}

void HttpsConnection::SetWaiting(bool waiting) {
  std::int64_t expected = waitingSince_;
  // The clock reading is raised to at least 1 so it can never look like busy (0) or closing (-1).
  // The loop retries only while the stored value is not negative, so a racing Close wins.
  const std::int64_t now =
      waiting
          ? std::max<std::int64_t>(std::chrono::steady_clock::now().time_since_epoch().count(), 1)
          : 0;
  // A closing connection stays closing.
  while (expected >= 0 && !waitingSince_.compare_exchange_weak(expected, now)) {
  }
}

void HttpsConnection::OnHandshake(beast::error_code ec) {
  // On failure or after Close no new operation starts; dropping this handler's reference can end
  // the connection.
  if (ec || closed_) return;
  ReadRequest();
}

void HttpsConnection::ReadRequest() {
  SetWaiting(true);
  parser_.emplace();
  parser_->body_limit(limits_.bodyLimit);
  parser_->header_limit(static_cast<std::uint32_t>(limits_.headerLimit));
  // The first request keeps the deadline set in Run, and bytes already buffered from the last read
  // go straight to the header parse; only an empty buffer waits idle.
  if (firstRequest_ || buffer_.size() > 0) return ReadHeader();
  // Kept alive: the client may idle, then its header must follow its first byte in time.
  beast::get_lowest_layer(stream_).expires_after(limits_.idleTimeout);
  // Waits up to the idle timeout for any bytes; the header timeout starts only when they arrive.
  stream_.async_read_some(
      buffer_.prepare(4096),
      beast::bind_front_handler(&HttpsConnection::OnFirstBytes, shared_from_this()));
}

void HttpsConnection::OnFirstBytes(beast::error_code ec, std::size_t bytes) {
  if (closed_) return;
  buffer_.commit(bytes);
  if (ec) return Shutdown();  // end of stream, timeout, reset or TLS failure
  // With a 10 s header timeout, a first byte arriving at time t means the header must be complete
  // by t + 10 s.
  headerDeadline_ = std::chrono::steady_clock::now() + limits_.headerTimeout;
  ReadHeader();
}

void HttpsConnection::ReadHeader() {
  // Cleared so every later request passes through the idle wait in ReadRequest.
  firstRequest_ = false;
  beast::get_lowest_layer(stream_).expires_at(headerDeadline_);
  http::async_read_header(
      stream_, buffer_, *parser_,
      beast::bind_front_handler(&HttpsConnection::OnHeader, shared_from_this()));
}

void HttpsConnection::OnHeader(beast::error_code ec, std::size_t /*bytes*/) {
  if (closed_ || ReadFailed(ec)) return;
  // A request without a body can already be complete after the header; the body read is skipped.
  if (parser_->is_done()) return OnRead({}, 0);
  // The body read gets a fresh idle timeout, not the header deadline.
  beast::get_lowest_layer(stream_).expires_after(limits_.idleTimeout);
  http::async_read(stream_, buffer_, *parser_,
                   beast::bind_front_handler(&HttpsConnection::OnRead, shared_from_this()));
}

bool HttpsConnection::ReadFailed(beast::error_code ec) {
  if (!ec) return false;
  // The client closed cleanly, so a TLS shutdown follows and nothing is answered.
  if (ec == http::error::end_of_stream) {
    Shutdown();
    return true;
  }
  // Answering an error is not waiting for the client.
  SetWaiting(false);
  // 11 is HTTP/1.1 in beast's version numbering.
  if (ec == http::error::body_limit) {
    Answer(ErrorResponse(
        http::status::payload_too_large,
        "The request body is larger than " + std::to_string(limits_.bodyLimit) + " bytes", 11,
        false));
  } else if (ec == http::error::header_limit) {
    Answer(ErrorResponse(
        http::status::request_header_fields_too_large,
        "The request header is larger than " + std::to_string(limits_.headerLimit) + " bytes", 11,
        false));
  } else if (ec.category() == http::make_error_code(http::error::bad_target).category() &&
             ec != http::error::partial_message) {
    // Any other HTTP parse error counts as malformed, except partial_message (the stream ended
    // mid-message), which falls through to closing.
    Answer(ErrorResponse(http::status::bad_request, "Malformed HTTP request: " + ec.message(), 11,
                         false));
  } else {
    // Timeout, reset or TLS failure: the connection ends.
    beast::error_code ignored;
    // Closed without a TLS shutdown; pending operations fail and their handlers return.
    beast::get_lowest_layer(stream_).socket().close(ignored);
  }
  return true;
}

void HttpsConnection::OnRead(beast::error_code ec, std::size_t /*bytes*/) {
  if (closed_ || ReadFailed(ec)) return;
  SetWaiting(false);

  auto request = parser_->release();
  // Kept before the request is moved into Handle, for the error answer below.
  const unsigned version = request.version();
  // The answer comes back on this connection's strand, from a worker or at once.
  auto respond = [self = shared_from_this()](HttpResponse response) {
    auto answer = std::make_shared<HttpResponse>(std::move(response));
    // respond may run on a worker thread, so the write is moved onto the connection's executor; an
    // answer arriving after Close is dropped.
    net::dispatch(self->stream_.get_executor(), [self, answer] {
      if (!self->closed_) self->Answer(std::move(*answer));
    });
  };
  try {
    dispatcher_.Handle(std::move(request), peerAddress_, respond);
  } catch (const std::exception& e) {
    // Only exceptions thrown while Handle runs here become a 500; later failures are the
    // dispatcher's.
    Answer(ErrorResponse(http::status::internal_server_error, e.what(), version, false));
  }
}

void HttpsConnection::Answer(HttpResponse response) {
  // Stored as a member because async_write needs the response alive until OnWrite.
  response_ = std::move(response);
  beast::get_lowest_layer(stream_).expires_after(limits_.idleTimeout);
  // need_eof is read now and bound into the handler, so OnWrite knows whether to end the
  // connection.
  http::async_write(stream_, *response_,
                    beast::bind_front_handler(&HttpsConnection::OnWrite, shared_from_this(),
                                              response_->need_eof()));
}

void HttpsConnection::OnWrite(bool close, beast::error_code ec, std::size_t /*bytes*/) {
  response_.reset();
  if (ec || closed_) return;
  if (close) return Shutdown();
  // Keep-alive: the loop starts over with the next request.
  ReadRequest();
}

void HttpsConnection::Shutdown() {
  // The shutdown wait is capped at 5 s: an idle timeout of 30 s gives 5 s, one of 2 s gives 2 s.
  beast::get_lowest_layer(stream_).expires_after(
      std::min(limits_.idleTimeout, std::chrono::milliseconds(5000)));
  // Whatever the shutdown result, the TCP socket is closed.
  stream_.async_shutdown([self = shared_from_this()](beast::error_code) {
    beast::get_lowest_layer(self->stream_).close();
  });
}

}  // namespace ovisto::dsrest
