/*
 * Serves HTTP on a loopback port the system picks. The constructor records that port and starts
 * one thread whose Run accepts and answers a single connection at a time. Serve fills the path
 * table under lock_. Answer reads the request head, looks up the path without its query, and
 * writes the head and then the body, either at once or through Stream. Stream sets streaming_ and
 * wakes WaitUntilStreaming after each piece. The destructor sets stopping_ and connects to itself
 * to wake the blocked accept before joining.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <sstream>

namespace ovisto::testing {
namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// Port 0 makes the system choose a free port at each bind.
const tcp::endpoint kLoopback(asio::ip::make_address("127.0.0.1"), 0);

std::string ReasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    default: return "Status";
  }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() : acceptor_(io_, kLoopback) {
  port_ = acceptor_.local_endpoint().port();
  // port_ is set before the thread starts, so Url can be read as soon as the constructor returns.
  thread_ = std::thread([this] { Run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  stopping_ = true;
  boost::system::error_code ignored;
  tcp::socket wakeUp(io_);
  // The error is ignored; the connection only has to wake accept so that Run sees stopping_ and
  // returns.
  wakeUp.connect(tcp::endpoint(kLoopback.address(), port_), ignored);
  thread_.join();
}

void LoopbackHttpServer::Serve(const std::string& path, HttpAnswer answer) {
  std::lock_guard guard(lock_);
  answers_[path] = std::move(answer);
}

std::string LoopbackHttpServer::Url(const std::string& pathAndQuery) const {
  return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
}

bool LoopbackHttpServer::WaitUntilStreaming(std::chrono::seconds timeout) {
  std::unique_lock guard(lock_);
  return streamingStarted_.wait_for(guard, timeout, [this] { return streaming_; });
}

void LoopbackHttpServer::Run() {
  while (!stopping_) {
    tcp::socket socket(io_);
    boost::system::error_code error;
    acceptor_.accept(socket, error);
    // The wake-up connection from the destructor is dropped unanswered here.
    if (error || stopping_) continue;
    Answer(socket);
  }
}

void LoopbackHttpServer::Answer(tcp::socket& socket) {
  boost::system::error_code error;
  asio::streambuf request;
  asio::read_until(socket, request, "\r\n\r\n", error);
  if (error) return;
  std::istream lines(&request);
  std::string method, target;
  lines >> method >> target;
  // "/f.bin?x=1" is looked up as "/f.bin".
  const std::string path = target.substr(0, target.find('?'));

  HttpAnswer answer{404, "not found"};
  {
    std::lock_guard guard(lock_);
    // The answer is copied under the lock, so Serve may change the table while this one is
    // written.
    if (const auto found = answers_.find(path); found != answers_.end()) answer = found->second;
  }
  std::ostringstream head;
  head << "HTTP/1.1 " << answer.status << ' ' << ReasonOf(answer.status) << "\r\n"
       << "Content-Type: application/octet-stream\r\n"
       << "Content-Length: " << answer.body.size() << "\r\n"
       << "Connection: close\r\n\r\n";
  asio::write(socket, asio::buffer(head.str()), error);
  if (error) return;
  if (answer.pieceSize == 0) {
    asio::write(socket, asio::buffer(answer.body), error);
  } else {
    Stream(socket, answer);
  }
  socket.shutdown(tcp::socket::shutdown_both, error);
}

void LoopbackHttpServer::Stream(tcp::socket& socket, const HttpAnswer& answer) {
  // Checking stopping_ between pieces keeps the destructor from waiting for a whole slow body.
  for (std::size_t sent = 0; sent < answer.body.size() && !stopping_;) {
    std::this_thread::sleep_for(answer.pause);
    // A 10-byte body with pieces of 4 goes out as 4, 4 and 2 bytes, each after a pause.
    const std::size_t size = std::min(answer.pieceSize, answer.body.size() - sent);
    boost::system::error_code error;
    asio::write(socket, asio::buffer(answer.body.data() + sent, size), error);
    if (error) return;  // the client went away
    sent += size;
    {
      std::lock_guard guard(lock_);
      // streaming_ is never reset, so a later WaitUntilStreaming returns at once.
      streaming_ = true;
    }
    streamingStarted_.notify_all();
  }
}

// The port is freed when the probe goes out of scope.
unsigned short UnusedLoopbackPort() {
  asio::io_context io;
  tcp::acceptor probe(io, kLoopback);
  return probe.local_endpoint().port();
}

}  // namespace ovisto::testing
