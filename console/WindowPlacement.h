#pragma once

#include <QRect>
#include <optional>
#include <string_view>

namespace ovisto::rtl {
class IniFile;
}

namespace ovisto::console {

// Where a window was left: its normal (not maximised) geometry, whether it was maximised, and
// the stored properties of the main window's panels. Kept in "form_positions.ini" of the data
// root, in a section named after the form ("FOvistoInterface"), as Left, Top, Width, Height,
// WindowState (0 normal, 2 maximised), "pnLogs.Height" and "pnIncidencias.Width".
struct WindowPlacement {
  QRect normal;
  bool maximized = false;
  int logsHeight = 0;        // pnLogs.Height
  int incidenciasWidth = 0;  // pnIncidencias.Width
};

inline constexpr const char* kFormPositionsFile = "form_positions.ini";

// The placement stored for `form`; nothing when none is stored or it is no usable size.
std::optional<WindowPlacement> ReadWindowPlacement(const rtl::IniFile& file, std::string_view form);
// Stores the placement; a file that cannot be written is left as it was (no error).
void WriteWindowPlacement(rtl::IniFile& file, std::string_view form,
                          const WindowPlacement& placement) noexcept;

}  // namespace ovisto::console
