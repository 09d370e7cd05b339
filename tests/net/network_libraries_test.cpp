// The tables of the network libraries, which wx42 loads for --http and --mqtt.
// This test links the libraries itself: every entry must be the very function
// its type says, or a call through it goes astray.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "net/microhttpd_library.h"

namespace wx {
namespace {

template <typename F>
std::pair<const void*, const void*> entry(F loaded, F linked) {
  return {reinterpret_cast<const void*>(loaded), reinterpret_cast<const void*>(linked)};
}

TEST(NetworkLibraries, EachEntryIsTheFunctionOfItsName) {
  loadMicrohttpd();
  loadMicrohttpd();  // loaded once; a second call is free
  const std::vector<std::pair<const void*, const void*>> entries = {
      entry(mhd.start_daemon, &MHD_start_daemon),
      entry(mhd.stop_daemon, &MHD_stop_daemon),
      entry(mhd.get_daemon_info, &MHD_get_daemon_info),
      entry(mhd.get_connection_info, &MHD_get_connection_info),
      entry(mhd.lookup_connection_value, &MHD_lookup_connection_value),
      entry(mhd.create_response_from_buffer, &MHD_create_response_from_buffer),
      entry(mhd.create_response_from_callback, &MHD_create_response_from_callback),
      entry(mhd.add_response_header, &MHD_add_response_header),
      entry(mhd.queue_response, &MHD_queue_response),
      entry(mhd.destroy_response, &MHD_destroy_response),
  };
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].first, entries[i].second) << i;
}

}  // namespace
}  // namespace wx
