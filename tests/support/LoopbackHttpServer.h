#pragma once

// A small HTTP/1.1 server on 127.0.0.1 (port chosen by the system) for download tests: answers
// GET requests from a table of paths, one connection at a time, and can stream a body slowly.

// Boost 1.74's asio uses std::exchange without including <utility> itself.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <boost/asio.hpp>

namespace ovisto::testing {

struct HttpAnswer {
  int status = 200;
  std::string body;
  // When set, the body goes out in pieces of this size with this pause before each one.
  std::size_t pieceSize = 0;
  std::chrono::milliseconds pause{0};
};

class LoopbackHttpServer {
 public:
  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // Paths are matched without their query; unknown paths get 404.
  void Serve(const std::string& path, HttpAnswer answer);
  std::string Url(const std::string& pathAndQuery) const;

  // Blocks until a slowly streamed body has begun to go out (false after the timeout).
  bool WaitUntilStreaming(std::chrono::seconds timeout = std::chrono::seconds(10));

 private:
  void Run();
  void Answer(boost::asio::ip::tcp::socket& socket);
  void Stream(boost::asio::ip::tcp::socket& socket, const HttpAnswer& answer);

  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  unsigned short port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex lock_;
  std::condition_variable streamingStarted_;
  bool streaming_ = false;
  std::map<std::string, HttpAnswer> answers_;
  std::thread thread_;
};

// A loopback port on which nothing listens (bound once, then released).
unsigned short UnusedLoopbackPort();

}  // namespace ovisto::testing
