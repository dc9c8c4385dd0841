#include "shared/update/HttpFileDownload.h"

#include <memory>
#include <stdexcept>

#include <curl/curl.h>

namespace ovisto {
namespace {

void InitialiseCurlOnce() {
  static const bool kInitialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!kInitialised) throw std::runtime_error("libcurl could not be initialised");
}

struct CurlUrlFree {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
struct CurlEasyFree {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlTextFree {
  void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, CurlTextFree>;

// flags: CURLU_URLENCODE to encode what may not stand in an address, CURLU_ALLOW_SPACE to
// keep the text as written.
std::unique_ptr<CURLU, CurlUrlFree> ParsedUrl(const std::string& url, unsigned int flags) {
  std::unique_ptr<CURLU, CurlUrlFree> handle(curl_url());
  if (!handle) throw std::runtime_error("out of memory parsing " + url);
  char* scheme = nullptr;
  if (curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), flags) != CURLUE_OK ||
      curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
    throw std::invalid_argument("'" + url + "' is not a valid address");
  }
  const std::string schemeText = CurlText(scheme).get();
  if (schemeText != "http" && schemeText != "https") {
    throw std::invalid_argument("'" + url + "' is not an http or https address");
  }
  return handle;
}

std::string Part(CURLU* handle, CURLUPart part, const std::string& url) {
  char* text = nullptr;
  if (curl_url_get(handle, part, &text, 0) != CURLUE_OK) {
    throw std::invalid_argument("'" + url + "' is not a valid address");
  }
  return CurlText(text).get();
}

std::size_t WriteToFile(char* data, std::size_t size, std::size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

int StopWhenCancelled(void* cancelRequested, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(cancelRequested)->load() ? 1 : 0;
}

}  // namespace

std::string EncodedUrl(const std::string& url) {
  InitialiseCurlOnce();
  return Part(ParsedUrl(url, CURLU_URLENCODE).get(), CURLUPART_URL, url);
}

std::string UrlPath(const std::string& url) {
  InitialiseCurlOnce();
  return Part(ParsedUrl(url, CURLU_ALLOW_SPACE).get(), CURLUPART_PATH, url);
}

TransferEnd DownloadToFile(const std::string& url, std::FILE* file,
                           const std::atomic<bool>& cancelRequested) {
  const std::string address = EncodedUrl(url);
  std::unique_ptr<CURL, CurlEasyFree> curl(curl_easy_init());
  if (!curl) throw std::runtime_error("cannot start a transfer for " + url);
  char errorText[CURL_ERROR_SIZE] = {};
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteToFile);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, file);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, StopWhenCancelled);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &cancelRequested);

  const CURLcode result = curl_easy_perform(handle);
  if (cancelRequested.load()) return TransferEnd::Cancelled;
  if (result != CURLE_OK) {
    const std::string reason = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
    throw std::runtime_error(reason + " (" + url + ")");
  }
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    throw std::runtime_error("HTTP " + std::to_string(status) + " answered for " + url);
  }
  return TransferEnd::Completed;
}

}  // namespace ovisto
