// The tables of the network libraries, which wx42 loads for --http and --mqtt.
// This test links the libraries itself: every entry must be the very function
// its type says, or a call through it goes astray.
#include <gtest/gtest.h>

#include <vector>

#include "net/microhttpd_library.h"
#include "net/mosquitto_library.h"
#include "support/library_table.h"

namespace wx {
namespace {

using test::entry;

TEST(NetworkLibraries, EachEntryIsTheFunctionOfItsName) {
  loadMicrohttpd();
  loadMicrohttpd();  // loaded once; a second call is free
  const std::vector<test::TableEntry> entries = {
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
  test::expectEachEntryLinked(entries);

  loadMosquitto();
  const std::vector<test::TableEntry> mqtt = {
      entry(mosq.lib_init, &mosquitto_lib_init),
      entry(mosq.new_, &mosquitto_new),
      entry(mosq.destroy, &mosquitto_destroy),
      entry(mosq.threaded_set, &mosquitto_threaded_set),
      entry(mosq.will_set, &mosquitto_will_set),
      entry(mosq.connect_callback_set, &mosquitto_connect_callback_set),
      entry(mosq.disconnect_callback_set, &mosquitto_disconnect_callback_set),
      entry(mosq.publish_callback_set, &mosquitto_publish_callback_set),
      entry(mosq.connect_async, &mosquitto_connect_async),
      entry(mosq.reconnect_async, &mosquitto_reconnect_async),
      entry(mosq.disconnect, &mosquitto_disconnect),
      entry(mosq.loop, &mosquitto_loop),
      entry(mosq.publish, &mosquitto_publish),
      entry(mosq.strerror, &mosquitto_strerror),
      entry(mosq.connack_string, &mosquitto_connack_string),
  };
  test::expectEachEntryLinked(mqtt);
}

}  // namespace
}  // namespace wx
