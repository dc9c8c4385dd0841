/*
 * Downloads one HTTPS resource into a file with libcurl's easy interface. Global libcurl set-up
 * runs once per process behind a once_flag, and each call gets its own easy handle. The body
 * streams straight into the target through the write callback. Only https is allowed, both for the
 * first request and for redirects, and the peer certificate and host name are verified. On any
 * failure the partial file is removed before DownloadError is thrown.
 */
#include "service/certificates/HttpsDownload.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>

#include <curl/curl.h>

namespace ovisto {

namespace {

// 1 << 20 bytes, i.e. 1 MiB, passed as CURLOPT_MAXFILESIZE_LARGE.
constexpr curl_off_t kMaxDownloadBytes = 1 << 20;

struct CurlFree {
  void operator()(CURL* p) const { curl_easy_cleanup(p); }
};
struct FileClose {
  void operator()(std::FILE* p) const { std::fclose(p); }
};

void InitialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
  // Returns the bytes written; a short write makes libcurl abort the transfer with a write error.
  return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

}  // namespace

void DownloadHttpsFile(const std::string& url, const std::filesystem::path& target,
                       const std::string& caFile) {
  InitialiseCurlOnce();
  std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
  if (!curl) throw DownloadError("cannot start a download of " + url);
  std::unique_ptr<std::FILE, FileClose> file(std::fopen(target.c_str(), "wb"));
  if (!file) throw DownloadError("cannot create " + target.string() + " for " + url);

  char errorText[CURL_ERROR_SIZE] = {};
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
  // Keeps libcurl from using signals for its timeouts, which matters when downloads run off the
  // main thread.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, 60L);
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, kMaxDownloadBytes);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.c_str());
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteToFile);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, file.get());

  const CURLcode result = curl_easy_perform(handle);
  // The file is closed before checking, so a failed flush of buffered data counts as a failure.
  // release() hands the FILE over so the deleter does not close it a second time.
  const bool closed = std::fclose(file.release()) == 0;
  if (result != CURLE_OK || !closed) {
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
    const std::string cause = result != CURLE_OK
                                  ? (errorText[0] != '\0' ? errorText : curl_easy_strerror(result))
                                  : "cannot write " + target.string();
    throw DownloadError("download of " + url + " failed: " + cause);
  }
}

}  // namespace ovisto
