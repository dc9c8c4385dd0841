#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace ovisto {

class DownloadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Downloads an https:// URL into `target` (created or replaced), verifying the peer against
// `caFile` (empty: the system's CA store). Answers other than 2xx, bodies above 1 MiB and
// transfers longer than 60 s fail. Throws DownloadError naming the URL and the cause;
// a failed download leaves no partial target.
void DownloadHttpsFile(const std::string& url, const std::filesystem::path& target,
                       const std::string& caFile);

}  // namespace ovisto
