#pragma once

// The comma text of the update service's answers: a list of items separated by commas or by
// blanks (any character up to the blank), where an item that begins with a double quote runs
// to the closing quote (a doubled quote inside stands for one) and may hold blanks and commas.
// Blanks around items are skipped; "a,,b" holds an empty item; a comma at the very end adds an
// empty last item. Pure functions, any thread; never throws.

#include <string>
#include <string_view>
#include <vector>

namespace ovisto::console {

std::vector<std::string> CommaTextLines(std::string_view text);

}  // namespace ovisto::console
