#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/TestCertificate.h"

typedef struct ssl_ctx_st SSL_CTX;

namespace ovisto::testing {

// An HTTPS file host on 127.0.0.1 (ephemeral port) answering GET requests from a table of
// path -> (status, body): the request's target is looked up as it is, then without its query;
// unknown paths get 404. Its certificate is CaFile()'s. It keeps the last request's head.
// An answer may announce another length than its body's, or stop after some bytes until
// Release() (a download caught in the middle).
struct HostAnswer {
  int status = 200;
  std::string body;
  long long announcedLength = -1;             // Content-Length; -1: the body's size
  std::size_t holdAfter = std::string::npos;  // bytes of the body sent before waiting
};

class LoopbackHttpsHost {
 public:
  explicit LoopbackHttpsHost(const std::filesystem::path& workFolder);
  ~LoopbackHttpsHost();
  LoopbackHttpsHost(const LoopbackHttpsHost&) = delete;
  LoopbackHttpsHost& operator=(const LoopbackHttpsHost&) = delete;

  void Serve(const std::string& path, int status, const std::string& body);
  void Serve(const std::string& path, HostAnswer answer);
  // Lets held answers go on (also the ones that begin later).
  void Release();
  // Whether an answer is waiting for Release() now.
  bool Holding() const;
  std::string Url() const;  // https://127.0.0.1:<port>
  const std::filesystem::path& CaFile() const { return caFile_; }
  int Requests() const;
  // Request line and headers of the last request, as received.
  std::string LastRequest() const;

 private:
  void Run();
  void Answer(int clientFd);

  TestCertificate certificate_{30, "127.0.0.1"};
  std::filesystem::path caFile_;
  SSL_CTX* context_ = nullptr;
  int listenFd_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  bool holding_ = false;
  std::map<std::string, HostAnswer> files_;
  int requests_ = 0;
  std::string lastRequest_;
  std::thread thread_;
};

}  // namespace ovisto::testing
