# cmake -DOUTPUT=<file.cpp> -DSOURCES="<a.sql>;<b.sql>" -P EmbedSql.cmake
#
# Writes a C++ source that holds every SQL file as a raw string literal, looked up by file
# name through ovisto::EmbeddedSql() (service/systemdb/EmbeddedSql.h).
set(delimiter "ovsql")
set(entries "")
foreach(path IN LISTS SOURCES)
  get_filename_component(name "${path}" NAME)
  file(READ "${path}" text)
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "EmbedSql: ${path} contains the literal delimiter )${delimiter}\"")
  endif()
  string(APPEND entries "    {\"${name}\", R\"${delimiter}(${text})${delimiter}\"},\n")
endforeach()

set(content "// Generated from service/systemdb/sql/*.sql by EmbedSql.cmake; do not edit.
#include \"service/systemdb/EmbeddedSql.h\"

#include <array>
#include <stdexcept>
#include <string>
#include <utility>

namespace ovisto {
namespace {
constexpr std::pair<std::string_view, std::string_view> kScripts[] = {
${entries}};
}  // namespace

std::string_view EmbeddedSql(std::string_view fileName) {
  for (const auto& [name, text] : kScripts) {
    if (name == fileName) return text;
  }
  throw std::out_of_range(\"no embedded SQL script named \" + std::string(fileName));
}

}  // namespace ovisto
")

# Rewrite only on change so dependants do not rebuild needlessly.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
