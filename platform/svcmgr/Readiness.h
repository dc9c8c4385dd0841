#pragma once

#include <string_view>

namespace ovisto::svcmgr {

// Sends one state line ("READY=1", "STOPPING=1") to the service manager over the
// datagram socket named by NOTIFY_SOCKET (systemd's notify protocol). Returns false when
// NOTIFY_SOCKET is not set or the datagram could not be sent; never throws.
bool NotifyServiceManager(std::string_view state);

}  // namespace ovisto::svcmgr
