#pragma once

// A program of the update catalogue, as the updater builds it from the update service's
// answer. Only what the update records use is here; the updater completes it.

#include <memory>
#include <string>
#include <vector>

#include "shared/update/AvailableUpdate.h"

namespace ovisto {

class TPrograma {
 public:
  // The program's short code ("OVST"); names its download folder below Corvane/CSupdates.
  std::string etiqueta;
  // The updates found for the program; owned, freed with it.
  std::vector<std::unique_ptr<TActualizacion>> actualizaciones;
};

}  // namespace ovisto
