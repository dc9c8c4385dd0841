/*
 * Runs one blocking HTTPS GET with a fresh libcurl easy handle per call, after a process-wide
 * global initialisation done once. A write callback gathers the body up to 64 KiB, and the
 * progress callback polls the optional cancel flag. A failed transfer becomes HttpsError, carrying
 * libcurl's text and whether the TLS handshake ever completed. QueryValue is a separate helper
 * that percent-encodes query values.
 */
#include "console/HttpsRequest.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include <curl/curl.h>

namespace ovisto::console {

namespace {

constexpr std::size_t kMaxBody = 64 * 1024;

void InitialiseCurlOnce() {
  // The static is initialised once, thread-safely. If that first attempt fails, every later call
  // throws too, because it is never retried.
  static const bool kInitialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!kInitialised) throw std::runtime_error("libcurl could not be initialised");
}

struct CurlEasyFree {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

std::size_t AppendToBody(char* data, std::size_t size, std::size_t count, void* body) {
  auto* text = static_cast<std::string*>(body);
  const std::size_t bytes = size * count;
  // Returning a count other than `bytes` makes libcurl abort: a body of exactly 64 KiB is
  // accepted, and one byte more fails the whole request.
  if (text->size() + bytes > kMaxBody) return 0;  // ends the transfer with a write error
  text->append(data, bytes);
  return bytes;
}

int StopWhenCancelled(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* flag = static_cast<const std::atomic<bool>*>(cancel);
  // A nonzero return aborts the transfer; libcurl calls this each time it reports progress.
  return flag != nullptr && flag->load() ? 1 : 0;
}

}  // namespace

std::string QueryValue(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size() * 3);
  for (const char character : text) {
    const auto byte = static_cast<unsigned char>(character);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                       byte == '~';
    if (plain) {
      encoded.push_back(character);
    } else {
      encoded.push_back('%');
      // Upper-case hex: a space becomes %20, and each byte of a multibyte UTF-8 character is
      // encoded on its own, e.g. 0xC3 becomes %C3.
      encoded.push_back(kHex[byte >> 4]);
      encoded.push_back(kHex[byte & 0x0F]);
    }
  }
  return encoded;
}

HttpsResponse HttpsGet(const HttpsRequest& request) {
  InitialiseCurlOnce();
  const std::unique_ptr<CURL, CurlEasyFree> curl(curl_easy_init());
  if (!curl) throw std::runtime_error("cannot start a transfer");
  CURL* handle = curl.get();
  char errorText[CURL_ERROR_SIZE] = {};
  HttpsResponse response;
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for its time-outs, since these requests run on pool threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  // Example: timeout 20000 ms with connectTimeout 0 gives a connect limit of 15000 ms; timeout
  // 5000 ms gives 5000 ms.
  const std::chrono::milliseconds connectTimeout =
      request.connectTimeout.count() > 0
          ? request.connectTimeout
          : std::min<std::chrono::milliseconds>(request.timeout, std::chrono::seconds(15));
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout.count()));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, request.caFile.c_str());
  if (!request.userAgent.empty())
    curl_easy_setopt(handle, CURLOPT_USERAGENT, request.userAgent.c_str());
  if (!request.user.empty() || !request.password.empty()) {
    curl_easy_setopt(handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(handle, CURLOPT_USERNAME, request.user.c_str());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, request.password.c_str());
  }
  // libcurl writes its detailed message here. When it stays empty, the generic curl_easy_strerror
  // text is used below.
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendToBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &response.body);
  // Progress callbacks are off by default in libcurl, so they are enabled only when there is a
  // flag to poll.
  if (request.cancel != nullptr) {
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, StopWhenCancelled);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, request.cancel);
  }
  const CURLcode result = curl_easy_perform(handle);
  if (result != CURLE_OK) {
    curl_off_t secured = 0;
    // An application-connect time of zero means the TLS handshake never finished, which marks the
    // error as NotConnected.
    curl_easy_getinfo(handle, CURLINFO_APPCONNECT_TIME_T, &secured);
    throw HttpsError(errorText[0] != '\0' ? errorText : curl_easy_strerror(result), secured == 0);
  }
  // Any HTTP status, 404 or 500 included, comes back as a response; only transport failures throw.
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

}  // namespace ovisto::console
