#pragma once

#include <functional>

class QWidget;

namespace ovisto {
class TConexionBD;
}

namespace ovisto::console {

// The editors of the system database that the main window opens, each modal over `parent`
// and freed when it closes: the connection editor (TFConexion: a new connection when
// `conexion` is null, else the loaded one), the user maintenance (TFMantenUsuarios) and the
// profile maintenance (TFMantenPerfiles). The program installs them at start-up
// (TFOvistoInterface::SetEditors); a command whose editor is not installed stays disabled.
// The main window refills its connection list after the connection editor returns.
struct ConsoleEditors {
  std::function<void(QWidget* parent, TConexionBD* conexion)> conexion;
  std::function<void(QWidget* parent)> usuarios;
  std::function<void(QWidget* parent)> perfiles;
};

}  // namespace ovisto::console
