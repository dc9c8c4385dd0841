/*
 * Serves HTTPS from a path table on a loopback port the system picks. The constructor writes the
 * test certificate to caFile_, builds a TLS server context from that file and the certificate's
 * key, then listens and starts one thread whose Run accepts and answers one client at a time.
 * Answer completes the handshake, reads the request head, and records it and a request count under
 * mutex_. It looks up the target, writes the head and the first holdAfter bytes, and can wait for
 * Release before sending the rest. mutex_ guards the table, counters and hold flags, which tests
 * read from their own thread. The destructor releases any held answer before stopping the thread.
 */
#include "tests/support/LoopbackHttpsHost.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ovisto::testing {

LoopbackHttpsHost::LoopbackHttpsHost(const std::filesystem::path& workFolder)
    : caFile_(workFolder / "host-ca.pem") {
  // The certificate file is also the CA that clients are told to trust through CaFile().
  certificate_.WriteCertificate(caFile_);
  context_ = SSL_CTX_new(TLS_server_method());
  const std::string keyPem = certificate_.KeyPem();
  BIO* keyBio = BIO_new_mem_buf(keyPem.data(), static_cast<int>(keyPem.size()));
  // The key is parsed from its PEM text in memory.
  EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
  BIO_free(keyBio);
  if (SSL_CTX_use_certificate_file(context_, caFile_.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_use_PrivateKey(context_, key) != 1)
    throw std::runtime_error("loopback host: cannot set up TLS");
  EVP_PKEY_free(key);

  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Binding port 0 lets the system choose; getsockname reads the chosen port back, and up to 16
  // connections can queue.
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listenFd_, 16) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("loopback host: cannot listen");
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] {
    // A client that hangs up mid-answer makes a write fail here, never ends the test program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    Run();
  });
}

LoopbackHttpsHost::~LoopbackHttpsHost() {
  // Releasing first ends any held answer's wait instead of letting it run its full 20 seconds
  // before join.
  Release();
  ::shutdown(listenFd_, SHUT_RDWR);  // wakes the blocked accept
  // The thread is joined before the socket is closed, so accept never runs on a closed descriptor.
  thread_.join();
  ::close(listenFd_);
  SSL_CTX_free(context_);
}

void LoopbackHttpsHost::Serve(const std::string& path, int status, const std::string& body) {
  Serve(path, HostAnswer{status, body});
}

void LoopbackHttpsHost::Serve(const std::string& path, HostAnswer answer) {
  const std::lock_guard lock(mutex_);
  files_[path] = std::move(answer);
}

void LoopbackHttpsHost::Release() {
  const std::lock_guard lock(mutex_);
  // release_ is never reset, so answers that begin after this call do not hold.
  release_ = true;
  released_.notify_all();
}

bool LoopbackHttpsHost::Holding() const {
  const std::lock_guard lock(mutex_);
  return holding_;
}

std::string LoopbackHttpsHost::Url() const {
  return "https://127.0.0.1:" + std::to_string(port_);
}

int LoopbackHttpsHost::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

std::string LoopbackHttpsHost::LastRequest() const {
  const std::lock_guard lock(mutex_);
  return lastRequest_;
}

void LoopbackHttpsHost::Run() {
  for (;;) {
    const int clientFd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    // accept fails once the destructor shuts the socket down, which ends the loop.
    if (clientFd < 0) return;
    Answer(clientFd);
    ::close(clientFd);
  }
}

void LoopbackHttpsHost::Answer(int clientFd) {
  // A 5-second receive timeout makes SSL_read fail on a silent client, so one client cannot stall
  // the host.
  timeval timeout{5, 0};
  ::setsockopt(clientFd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  SSL* ssl = SSL_new(context_);
  SSL_set_fd(ssl, clientFd);
  if (SSL_accept(ssl) == 1) {
    std::string request;
    char buffer[2048];
    // Only the head is read; any request body is ignored.
    while (request.find("\r\n\r\n") == std::string::npos) {
      const int n = SSL_read(ssl, buffer, sizeof buffer);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    const size_t start = request.find(' ') + 1;
    // "GET /a?b HTTP/1.1" gives start 4 and the path "/a?b".
    const std::string path = request.substr(start, request.find(' ', start) - start);
    HostAnswer answer{404, "not found"};
    {
      const std::lock_guard lock(mutex_);
      ++requests_;
      lastRequest_ = request.substr(0, request.find("\r\n\r\n"));
      auto found = files_.find(path);
      // The exact target wins; "/f?x=1" falls back to the "/f" entry only when no "/f?x=1" entry
      // exists.
      if (found == files_.end()) found = files_.find(path.substr(0, path.find('?')));
      if (found != files_.end()) answer = found->second;
    }
    // An announced length of 100 with a 10-byte body lets a test present a short download.
    const long long announced = answer.announcedLength >= 0
                                    ? answer.announcedLength
                                    : static_cast<long long>(answer.body.size());
    const std::string head = "HTTP/1.1 " + std::to_string(answer.status) +
                             " X\r\nContent-Length: " + std::to_string(announced) +
                             "\r\nConnection: close\r\n\r\n";
    // holdAfter left at npos sends the whole body in the first write with no hold; holdAfter 4 on
    // a 10-byte body sends 4 bytes, waits, then sends 6.
    const std::size_t first = std::min(answer.holdAfter, answer.body.size());
    const std::string response = head + answer.body.substr(0, first);
    bool sent = SSL_write(ssl, response.data(), static_cast<int>(response.size())) > 0;
    if (sent && first < answer.body.size()) {
      std::unique_lock lock(mutex_);
      holding_ = true;
      // The wait ends on Release or after 20 seconds, and the rest is sent either way.
      released_.wait_for(lock, std::chrono::seconds(20), [this] { return release_; });
      holding_ = false;
      lock.unlock();
      const std::string rest = answer.body.substr(first);
      sent = SSL_write(ssl, rest.data(), static_cast<int>(rest.size())) > 0;
    }
    // The TLS close is sent only when every write succeeded.
    if (sent) SSL_shutdown(ssl);
  }
  SSL_free(ssl);
}

}  // namespace ovisto::testing
