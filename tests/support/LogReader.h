#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rtl/Codepage.h"

namespace ovisto::testing {

// The records of a log file as UTF-8 "<level>|<user>|<origin>|<text>" (fields without the
// time; trailing blanks removed).
inline std::vector<std::string> ReadLogRecords(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string content{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::string> records;
  for (size_t at = 0; at + 500 <= content.size(); at += 500) {
    std::string body = rtl::Cp1252ToUtf8(content.substr(at, 498));
    body.erase(body.find_last_not_of(' ') + 1);
    std::string fields = body.substr(21);  // after "dd/mm/yyyy hh:nn:ss, "
    for (int i = 0; i < 3; ++i) {
      const size_t comma = fields.find(", ");
      if (comma == std::string::npos) break;
      fields[comma] = '|';
      fields.erase(comma + 1, 1);
    }
    records.push_back(fields);
  }
  return records;
}

}  // namespace ovisto::testing
