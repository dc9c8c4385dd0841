#pragma once

// What the components take from the shared units, in one place: the program's data folders
// (and, further down, the version-information reader). Nothing else in components/ includes
// a header of shared/.

#include <string>

namespace ovisto::components {

// The common application-data folder followed by the product sub-path, without a trailing
// slash (for example "/var/lib/Corvane/Ovisto"): home of DEC.ini, display.log and pics_cache.
// Empty when the common folder cannot be resolved.
std::string ProductDataFolder();

// The common application-data folder alone (category pictures live in its "Informes" folder).
std::string CommonAppDataFolder();

}  // namespace ovisto::components
