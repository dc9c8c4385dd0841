#pragma once

#include "service/frame/DataMethod.h"

namespace ovisto {

// The day sheet of the hotel: arrivals and departures done and pending, confirmed overnight
// stays, and the rooms in service, blocked and not ready, each as guests and rooms.
extern const DataMethod kGetEntradasSalidasHospex;

}  // namespace ovisto
