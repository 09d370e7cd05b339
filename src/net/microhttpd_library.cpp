/*
 * Fills a file-local table of library functions on first use and shows it elsewhere as const.
 */
#include "net/microhttpd_library.h"

#include "base/errors.h"
#include "os/dynamic_library.h"

namespace wx {
namespace {

// Same order as the fields of MicrohttpdLibrary; loadTable is given no other link between name and
// field.
constexpr const char* kNames[] = {
    "MHD_start_daemon",
    "MHD_stop_daemon",
    "MHD_get_daemon_info",
    "MHD_get_connection_info",
    "MHD_lookup_connection_value",
    "MHD_create_response_from_buffer",
    "MHD_create_response_from_callback",
    "MHD_add_response_header",
    "MHD_queue_response",
    "MHD_destroy_response",
};

MicrohttpdLibrary table{};

}  // namespace

const MicrohttpdLibrary& mhd = table;

void loadMicrohttpd() {
  // Initialised once: a failure is kept and thrown again at each later call.
  static const std::string failure = loadTable(kMicrohttpdSoname, "libmicrohttpd12", table, kNames);
  if (!failure.empty()) throw PlatformError(failure);
}

}  // namespace wx
