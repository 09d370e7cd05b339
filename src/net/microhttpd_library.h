// libmicrohttpd, loaded when a web server first starts (--http) rather than
// at every start of wx42: with it come GnuTLS and a dozen more libraries that
// a recorder without a web page never needs. The header gives the types; each
// function the server calls is looked up once into the table.
#pragma once

#include <microhttpd.h>

namespace wx {

// The library as the package libmicrohttpd12 installs it.
inline constexpr const char* kMicrohttpdSoname = "libmicrohttpd.so.12";

// Named as the library names them without "MHD_": mhd.start_daemon(...)
// calls MHD_start_daemon(...).
struct MicrohttpdLibrary {
  decltype(&MHD_start_daemon) start_daemon;
  decltype(&MHD_stop_daemon) stop_daemon;
  decltype(&MHD_get_daemon_info) get_daemon_info;
  decltype(&MHD_get_connection_info) get_connection_info;
  decltype(&MHD_lookup_connection_value) lookup_connection_value;
  decltype(&MHD_create_response_from_buffer) create_response_from_buffer;
  decltype(&MHD_create_response_from_callback) create_response_from_callback;
  decltype(&MHD_add_response_header) add_response_header;
  decltype(&MHD_queue_response) queue_response;
  decltype(&MHD_destroy_response) destroy_response;
};

// Loads the library once, by whichever thread comes first. Throws
// PlatformError, one line naming the Debian package, where it cannot.
void loadMicrohttpd();

// The functions; filled by loadMicrohttpd(), to be called only after it.
extern const MicrohttpdLibrary& mhd;

}  // namespace wx
