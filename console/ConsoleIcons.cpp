/*
 * Makes the console's icons. Command and log-level icons come from the current application style,
 * while connection states and the logo are painted at run time into transparent pixmaps in the
 * accent colour. The logo, painted at several sizes, makes up the program's icon.
 */
#include "console/ConsoleIcons.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include "shared/AppColor.h"

namespace ovisto::console {

namespace {

// Asks the style installed on the application, so icons follow the style in use and need the
// application object to exist.
QIcon Standard(QStyle::StandardPixmap pixmap) {
  return QApplication::style()->standardIcon(pixmap);
}

}  // namespace

QColor AccentColour() {
  constexpr TColor kColour = GetAppColor();
  return QColor(kColour.Red(), kColour.Green(), kColour.Blue());
}

QIcon IconOf(CommandIcon command) {
  switch (command) {
    case CommandIcon::Start: return Standard(QStyle::SP_MediaPlay);
    case CommandIcon::Stop: return Standard(QStyle::SP_MediaStop);
    case CommandIcon::Restart: return Standard(QStyle::SP_BrowserReload);
    case CommandIcon::Settings: return Standard(QStyle::SP_FileDialogDetailedView);
    case CommandIcon::Exit: return Standard(QStyle::SP_DialogCloseButton);
    case CommandIcon::NewConnection: return Standard(QStyle::SP_FileDialogNewFolder);
    case CommandIcon::EditConnection: return Standard(QStyle::SP_FileDialogContentsView);
    case CommandIcon::DeleteConnection: return Standard(QStyle::SP_TrashIcon);
    case CommandIcon::Users: return Standard(QStyle::SP_DirHomeIcon);
    case CommandIcon::Profiles: return Standard(QStyle::SP_FileDialogListView);
    case CommandIcon::Update: return Standard(QStyle::SP_ArrowDown);
    case CommandIcon::About: return Standard(QStyle::SP_MessageBoxInformation);
  }
  // Reached only for a value outside the enumerators, and gives a null icon.
  return {};
}

QIcon LevelIcon(int level) {
  switch (level) {
    case 0: return Standard(QStyle::SP_MessageBoxCritical);
    case 1: return Standard(QStyle::SP_MessageBoxWarning);
    case 2: return Standard(QStyle::SP_MessageBoxInformation);
    case 3: return Standard(QStyle::SP_DialogApplyButton);
    case 5: return Standard(QStyle::SP_MessageBoxQuestion);
    // Level 4 has no picture: it falls to default, like any other unlisted value.
    default: return {};
  }
}

QIcon ConnectionIcon(bool active) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Inactive connections are grey; the outline is the fill with its brightness divided by 1.4.
  const QColor fill = active ? AccentColour() : QColor(170, 170, 170);
  painter.setPen(QPen(fill.darker(140), 1));
  painter.setBrush(fill);
  // A database drum: body, then its lighter top.
  painter.drawRoundedRect(QRectF(2.5, 3.5, 11, 10), 3, 3);
  painter.setBrush(fill.lighter(135));
  painter.drawEllipse(QRectF(2.5, 2.5, 11, 4));
  painter.end();
  return QIcon(pixmap);
}

QPixmap LogoPixmap(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Example: size 32 gives the centre (16, 16), a corner radius of 6.4, a ring radius of about
  // 10.9 and a pupil radius of about 5.1.
  const QRectF area(0.5, 0.5, size - 1.0, size - 1.0);
  painter.setPen(Qt::NoPen);
  painter.setBrush(AccentColour());
  painter.drawRoundedRect(area, size * 0.2, size * 0.2);
  // An eye-like "O": a white ring with a dark pupil.
  painter.setBrush(Qt::white);
  painter.drawEllipse(area.center(), size * 0.34, size * 0.34);
  painter.setBrush(AccentColour().darker(160));
  painter.drawEllipse(area.center(), size * 0.16, size * 0.16);
  painter.end();
  return pixmap;
}

QIcon ApplicationIcon() {
  QIcon icon;
  // Several sizes let the platform pick the nearest one for each place the icon is shown.
  for (const int size : {16, 22, 32, 48, 64}) icon.addPixmap(LogoPixmap(size));
  return icon;
}

}  // namespace ovisto::console
