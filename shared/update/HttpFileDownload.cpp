/*
 * Wraps libcurl for the updater. Addresses are parsed with the URL API, accepted only when they
 * are http or https, and then re-emitted percent-encoded or split into parts. DownloadToFile runs
 * one blocking easy transfer that writes the body straight into the caller's FILE. A progress
 * callback carries the shared cancel flag and the caller's options into the transfer. Afterwards
 * the result, the HTTP status and the received length are checked in that order, and each failure
 * raises an exception naming the address.
 */
#include "shared/update/HttpFileDownload.h"

#include <memory>
#include <stdexcept>

#include <curl/curl.h>

#include "platform/rtl/AsciiCase.h"

namespace ovisto {
namespace {

void InitialiseCurlOnce() {
  // The local static runs curl_global_init once and keeps its result, so a failed initialisation
  // throws on every later call instead of being retried.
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
  // Setting the address and reading its scheme back must both succeed; either failing is reported
  // as an invalid address.
  if (curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), flags) != CURLUE_OK ||
      curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
    throw std::invalid_argument("'" + url + "' is not a valid address");
  }
  // The temporary CurlText frees the scheme string with curl_free once it has been copied into
  // schemeText.
  const std::string schemeText = CurlText(scheme).get();
  if (schemeText != "http" && schemeText != "https") {
    throw std::invalid_argument("'" + url + "' is not an http or https address");
  }
  return handle;
}

std::string Part(CURLU* handle, CURLUPart part, const std::string& url) {
  char* text = nullptr;
  // A part curl cannot return, including one the address lacks, is reported as an invalid address.
  if (curl_url_get(handle, part, &text, 0) != CURLUE_OK) {
    throw std::invalid_argument("'" + url + "' is not a valid address");
  }
  return CurlText(text).get();
}

std::size_t WriteToFile(char* data, std::size_t size, std::size_t count, void* file) {
  // fwrite counts whole items, and multiplying by size turns that into bytes. A short write
  // returns fewer bytes than curl passed, which makes curl abort the transfer with a write error.
  return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

// Both pointers refer to objects in DownloadToFile's frame, which outlives curl_easy_perform.
struct TransferWatch {
  const std::atomic<bool>* cancelRequested;
  const DownloadOptions* options;
};

// Reports the transfer to the caller (also while it waits for data) and stops it once cancelled.
int WatchTransfer(void* watchData, curl_off_t expected, curl_off_t received, curl_off_t,
                  curl_off_t) {
  auto* watch = static_cast<TransferWatch*>(watchData);
  // The flag is checked before and after the caller's progress function, because that function may
  // run an event loop in which CancelDownload is called. A non-zero return makes curl abort the
  // transfer.
  if (watch->cancelRequested->load()) return 1;
  if (watch->options->progress) watch->options->progress(received, expected);
  return watch->cancelRequested->load() ? 1 : 0;
}

void CheckAllowed(const std::string& url, const DownloadOptions& options) {
  if (options.requiredHost.empty()) return;
  // The address is parsed again here, and its scheme must be exactly "https"; the host compared is
  // curl's parsed host part.
  const auto handle = ParsedUrl(url, CURLU_URLENCODE);
  if (Part(handle.get(), CURLUPART_SCHEME, url) != "https") {
    throw std::invalid_argument("'" + url + "' is not an https address");
  }
  if (!rtl::EqualsIgnoringAsciiCase(Part(handle.get(), CURLUPART_HOST, url),
                                    options.requiredHost)) {
    throw std::invalid_argument("'" + url + "' is not on the host " + options.requiredHost);
  }
}

}  // namespace

std::string EncodedUrl(const std::string& url) {
  InitialiseCurlOnce();
  // With the encoding flag, curl percent-encodes characters such as blanks when it stores the
  // address, and reading back the full URL returns that encoded text.
  return Part(ParsedUrl(url, CURLU_URLENCODE).get(), CURLUPART_URL, url);
}

std::string UrlPath(const std::string& url) {
  InitialiseCurlOnce();
  // ALLOW_SPACE lets a blank stay in the stored path, so "/dl/my setup.exe" comes back as written.
  return Part(ParsedUrl(url, CURLU_ALLOW_SPACE).get(), CURLUPART_PATH, url);
}

TransferEnd DownloadToFile(const std::string& url, std::FILE* file,
                           const std::atomic<bool>& cancelRequested,
                           const DownloadOptions& options) {
  // Encoding also validates the scheme, and CheckAllowed applies the host rule to the original
  // text; both happen before any connection is made.
  const std::string address = EncodedUrl(url);
  CheckAllowed(url, options);
  std::unique_ptr<CURL, CurlEasyFree> curl(curl_easy_init());
  if (!curl) throw std::runtime_error("cannot start a transfer for " + url);
  char errorText[CURL_ERROR_SIZE] = {};
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
  // With FOLLOWLOCATION off, a 3xx answer is not followed and fails the 2xx check below.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR,
                   options.requiredHost.empty() ? "http,https" : "https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, options.caFile.c_str());
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 30L);
  // A speed under 1 byte per second lasting stallTimeout seconds aborts the transfer, which is how
  // the stall timeout is enforced.
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stallTimeout.count()));
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteToFile);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, file);
  // libcurl leaves progress off by default; turning it on is what makes WatchTransfer run, and
  // with it cancellation.
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  TransferWatch watch{&cancelRequested, &options};
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, WatchTransfer);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &watch);

  const CURLcode result = curl_easy_perform(handle);
  // The flag is tested before the result, so a transfer aborted by WatchTransfer returns Cancelled
  // instead of throwing.
  if (cancelRequested.load()) return TransferEnd::Cancelled;
  if (result != CURLE_OK) {
    // libcurl's detailed error buffer is used when it was filled; otherwise the generic text for
    // the code is used.
    const std::string reason = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
    throw std::runtime_error(reason + " (" + url + ")");
  }
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    throw std::runtime_error("HTTP " + std::to_string(status) + " answered for " + url);
  }
  // The value stays -1 when the answer announced no length, and then no length check is made. With
  // a Content-Length of 1000 and 600 bytes received, the download fails.
  curl_off_t announced = -1;
  curl_off_t received = 0;
  curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  curl_easy_getinfo(handle, CURLINFO_SIZE_DOWNLOAD_T, &received);
  if (announced >= 0 && received != announced) {
    throw std::runtime_error("the answer ended after " + std::to_string(received) + " of " +
                             std::to_string(announced) + " bytes (" + url + ")");
  }
  return TransferEnd::Completed;
}

}  // namespace ovisto
