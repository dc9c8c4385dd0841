#pragma once

#include "service/frame/DataMethod.h"

namespace ovisto {

// Sale lines of a period: summed per article, employee or customer, and the complimentary ones.
extern const DataMethod kGetVentasLineas;  // lines of notes, invoices and tickets per group; paged
extern const DataMethod kGetInvitaciones;  // complimentary lines per employee or one by one

}  // namespace ovisto
