// libmosquitto, loaded when the MQTT output first starts (--mqtt) rather than
// at every start of wx42: with it comes OpenSSL, which a recorder without
// MQTT never needs. The header gives the types; each function the client
// calls is looked up once into the table.
#pragma once

#include <mosquitto.h>

namespace wx {

// The library as the package libmosquitto1 installs it.
inline constexpr const char* kMosquittoSoname = "libmosquitto.so.1";

// Named as the library names them without "mosquitto_": mosq.publish(...)
// calls mosquitto_publish(...); mosq.new_ is mosquitto_new ("new" being taken).
struct MosquittoLibrary {
  decltype(&mosquitto_lib_init) lib_init;
  decltype(&mosquitto_new) new_;
  decltype(&mosquitto_destroy) destroy;
  decltype(&mosquitto_threaded_set) threaded_set;
  decltype(&mosquitto_will_set) will_set;
  decltype(&mosquitto_connect_callback_set) connect_callback_set;
  decltype(&mosquitto_disconnect_callback_set) disconnect_callback_set;
  decltype(&mosquitto_publish_callback_set) publish_callback_set;
  decltype(&mosquitto_connect_async) connect_async;
  decltype(&mosquitto_reconnect_async) reconnect_async;
  decltype(&mosquitto_disconnect) disconnect;
  decltype(&mosquitto_loop) loop;
  decltype(&mosquitto_publish) publish;
  decltype(&mosquitto_strerror) strerror;
  decltype(&mosquitto_connack_string) connack_string;
};

// Loads the library once, by whichever thread comes first. Throws
// PlatformError, one line naming the Debian package, where it cannot.
void loadMosquitto();

// The functions; filled by loadMosquitto(), to be called only after it.
extern const MosquittoLibrary& mosq;

}  // namespace wx
