/*
 * Looks up the MQTT client functions once, into a table that other code can read but not change.
 */
#include "net/mosquitto_library.h"

#include "base/errors.h"
#include "os/dynamic_library.h"

namespace wx {
namespace {

// In the order of MosquittoLibrary's fields, so a new function goes at the same place in both.
constexpr const char* kNames[] = {
    "mosquitto_lib_init",
    "mosquitto_new",
    "mosquitto_destroy",
    "mosquitto_threaded_set",
    "mosquitto_will_set",
    "mosquitto_connect_callback_set",
    "mosquitto_disconnect_callback_set",
    "mosquitto_publish_callback_set",
    "mosquitto_connect_async",
    "mosquitto_reconnect_async",
    "mosquitto_disconnect",
    "mosquitto_loop",
    "mosquitto_publish",
    "mosquitto_strerror",
    "mosquitto_connack_string",
};

MosquittoLibrary table{};

}  // namespace

const MosquittoLibrary& mosq = table;

void loadMosquitto() {
  // Concurrent first callers wait for this one initialisation; mosquitto_lib_init is only looked
  // up here, not called.
  static const std::string failure = loadTable(kMosquittoSoname, "libmosquitto1", table, kNames);
  if (!failure.empty()) throw PlatformError(failure);
}

}  // namespace wx
