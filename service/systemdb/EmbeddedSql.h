#pragma once

#include <string_view>

namespace ovisto {

// Text of one SQL file of service/systemdb/sql/, compiled into the program, by file name
// ("V_1_00_00_000.sql"). Throws std::out_of_range for a name that is not embedded.
std::string_view EmbeddedSql(std::string_view fileName);

}  // namespace ovisto
