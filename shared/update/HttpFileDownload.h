#pragma once

// HTTP(S) GET of one address into an open file, over libcurl.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace ovisto {

enum class TransferEnd { Completed, Cancelled };

// Percent-encodes what may not stand in an address (blanks and other unsafe characters)
// and keeps scheme, host, separators and existing escapes. Throws std::invalid_argument for a
// text that is not an http or https address.
std::string EncodedUrl(const std::string& url);

// The address's path as written (no query, no fragment, no decoding). Throws
// std::invalid_argument for a text that is not an http or https address.
std::string UrlPath(const std::string& url);

// How a download may go.
struct DownloadOptions {
  // When set, only an https address on this host (compared ignoring case) is fetched; anything
  // else is refused before a connection is made. Redirects are never followed.
  std::string requiredHost;
  // An extra CA bundle to trust for https; empty: the system's. Certificates and host names are
  // always verified.
  std::string caFile;
  // Called on the transfer's thread as data arrive and about once a second while it waits:
  // bytes received so far and the size the answer announced (0 while unknown). It may run the
  // caller's event loop.
  std::function<void(std::int64_t received, std::int64_t expected)> progress;
  // The transfer fails when no byte arrives for this long.
  std::chrono::seconds stallTimeout{30};
};

// Fetches the address into the file. Cancelled as soon as the flag is seen set while the
// transfer runs. Throws std::invalid_argument for an address the options refuse, and
// std::runtime_error naming the address for a connection or transfer error, an answer outside
// 2xx, a body shorter than announced or a write error.
TransferEnd DownloadToFile(const std::string& url, std::FILE* file,
                           const std::atomic<bool>& cancelRequested,
                           const DownloadOptions& options = {});

}  // namespace ovisto
