#pragma once

// Strict conversions of name=value texts into numbers and dates; a text that does not convert
// raises std::invalid_argument naming the text.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ovisto {

// Local wall-clock date and time, to the second.
using TFecha = std::chrono::local_seconds;

TFecha FechaActual();

// Decimal integer with optional sign; blanks around it are allowed.
std::int32_t ParseInteger(std::string_view text);

// "dd/mm/yyyy", "dd-mm-yyyy" or "dd.mm.yyyy" (day and month may have one digit), optionally
// followed by a blank and "hh:nn" or "hh:nn:ss".
TFecha ParseFecha(std::string_view text);

// The value of the first "name=value" line whose name matches (ignoring case); an empty text
// when no line has that name.
std::string ValueOf(const std::vector<std::string>& lines, std::string_view name);

}  // namespace ovisto
