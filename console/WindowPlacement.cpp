/*
 * Reads and writes a window's placement in the ini section `form`. This covers its normal
 * rectangle, whether it is maximised, and two panel sizes. Reading gives nothing unless a usable
 * size is stored. Writing never throws.
 */
#include "console/WindowPlacement.h"

#include <exception>

#include "platform/rtl/IniFile.h"

namespace ovisto::console {

namespace {

constexpr int kNormal = 0;
constexpr int kMaximized = 2;

}  // namespace

std::optional<WindowPlacement> ReadWindowPlacement(const rtl::IniFile& file,
                                                   std::string_view form) {
  try {
    // Both size keys must be present. A missing Left or Top defaults to 0.
    if (!file.ValueExists(form, "Width") || !file.ValueExists(form, "Height")) return std::nullopt;
    WindowPlacement placement;
    placement.normal =
        QRect(file.ReadInteger(form, "Left", 0), file.ReadInteger(form, "Top", 0),
              file.ReadInteger(form, "Width", 0), file.ReadInteger(form, "Height", 0));
    // A stored width or height of zero or less counts as no placement.
    if (placement.normal.width() <= 0 || placement.normal.height() <= 0) return std::nullopt;
    // Only the stored value 2 means maximised. Any other value opens the window normal.
    placement.maximized = file.ReadInteger(form, "WindowState", kNormal) == kMaximized;
    // 0 when the key is missing.
    placement.logsHeight = file.ReadInteger(form, "pnLogs.Height", 0);
    placement.incidenciasWidth = file.ReadInteger(form, "pnIncidencias.Width", 0);
    return placement;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void WriteWindowPlacement(rtl::IniFile& file, std::string_view form,
                          const WindowPlacement& placement) noexcept {
  // Keys already written before a failure stay written.
  try {
    file.WriteInteger(form, "Left", placement.normal.x());
    file.WriteInteger(form, "Top", placement.normal.y());
    file.WriteInteger(form, "Width", placement.normal.width());
    file.WriteInteger(form, "Height", placement.normal.height());
    file.WriteInteger(form, "WindowState", placement.maximized ? kMaximized : kNormal);
    file.WriteInteger(form, "pnLogs.Height", placement.logsHeight);
    file.WriteInteger(form, "pnIncidencias.Width", placement.incidenciasWidth);
  } catch (const std::exception&) {
    // The placement is a convenience: the window opens maximised next time.
  }
}

}  // namespace ovisto::console
