#pragma once

// HTTP(S) GET of one address into an open file, over libcurl.

#include <atomic>
#include <cstdio>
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

// Fetches the address into the file. Cancelled as soon as the flag is seen set while the
// transfer runs. Throws std::runtime_error naming the address for a connection or transfer
// error, an answer outside 2xx or a write error.
TransferEnd DownloadToFile(const std::string& url, std::FILE* file,
                           const std::atomic<bool>& cancelRequested);

}  // namespace ovisto
