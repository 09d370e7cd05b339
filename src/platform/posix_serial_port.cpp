// Placeholder until the termios port lands.
#include "platform/errors.h"
#include "platform/options.h"
#include "platform/serial_port.h"

namespace wx {

std::unique_ptr<SerialPort> makeSerialPort(const PlatformOptions&, Presenter&) {
  throw PlatformError("serial port: not available in this build");
}

}  // namespace wx
