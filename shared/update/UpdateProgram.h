#pragma once

// A program of the update catalogue, as the updater builds it from the update service's
// answer: the program's data and the update found for it. One check makes it on the window
// thread and frees it, with its updates, when the check ends.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/update/AvailableUpdate.h"

namespace ovisto {

class TPrograma {
 public:
  // codigo := "codigo" as an integer (a missing or non-numeric value raises rtl::EConvertError,
  // nothing changed), nombre := "nombre", descripcion := "descripcion" (empty when missing).
  void LoadFromStrings(const std::vector<std::string>& lines);

  // The service's number of the program; 0 until loaded.
  std::int32_t codigo = 0;
  // The program's short code ("OVST"); names its download folder below Corvane/CSupdates.
  std::string etiqueta;
  // The program's name and description as the update service knows them.
  std::string nombre;
  std::string descripcion;
  // The updates found for the program; owned, freed with it.
  std::vector<std::unique_ptr<TActualizacion>> actualizaciones;
};

}  // namespace ovisto
