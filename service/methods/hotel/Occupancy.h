#pragma once

#include "service/frame/DataMethod.h"

namespace ovisto {

// How the rooms were used over a period, day by day, and the lists of rooms and room types.
extern const DataMethod kGetIdsTipoHabitacion;       // codes and names of room types or rooms
extern const DataMethod kGetDatosOcupacionHospex;    // room-days blocked, occupied, reserved, total
extern const DataMethod kGetDetalleOcupacionHospex;  // reservations occupying a room; paged

}  // namespace ovisto
