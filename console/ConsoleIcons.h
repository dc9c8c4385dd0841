#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace ovisto::console {

// The pictures of the console's windows: the style's standard icons for the commands and the
// log levels, and pictures drawn here in the accent colour (logo, tray icon, connection
// states). Window thread only (they need the application object).
enum class CommandIcon {
  Start,
  Stop,
  Restart,
  Settings,
  Exit,
  NewConnection,
  EditConnection,
  DeleteConnection,
  Users,
  Profiles,
  Update,
  About,
};

QIcon IconOf(CommandIcon command);
// The picture of a log record's level (0 error, 1 warning, 2 information, 3 success, 5 debug);
// a null icon for any other value.
QIcon LevelIcon(int level);
// Image 0 of the connection list (active), image 1 (inactive).
QIcon ConnectionIcon(bool active);
// The product's logo, `size` pixels square; the program's icon.
QPixmap LogoPixmap(int size);
QIcon ApplicationIcon();
// GetAppColor as a colour.
QColor AccentColour();

}  // namespace ovisto::console
