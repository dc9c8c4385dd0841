#pragma once

// Report files made by the tests: compound documents with (or without) summary properties,
// written through libgsf, and Office Open XML packages written through libzip.

#include <optional>
#include <string>

namespace ovisto::components::testing {

struct Summary {
  std::string title;
  std::string subject;
  std::string author;
  std::string keywords;
  std::string comments;
};

// A compound document with a "Contents" stream and, when given, summary information.
void WriteCompoundFile(const std::string& path, const std::optional<Summary>& summary);

// A ZIP package with "[Content_Types].xml" and, when given, "docProps/core.xml".
void WriteWorkbook(const std::string& path, const std::optional<std::string>& coreXml);

// A core-properties part holding the summary's values.
std::string CoreXml(const Summary& summary);

}  // namespace ovisto::components::testing
