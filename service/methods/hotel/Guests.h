#pragma once

#include "service/frame/DataMethod.h"

namespace ovisto {

// Guests and reservations of the reservations that overlap a period, and the cancelled ones.
extern const DataMethod kGetHuespedesHospex;    // guests per province, region or country
extern const DataMethod kGetReservasHospex;     // reservations per origin or type
extern const DataMethod kGetAnulacionesHospex;  // cancelled reservations one by one; paged

}  // namespace ovisto
