// The device text a program opens its serial port with, as the station's
// programs write it: "COM1:2400,N,8,1,RS,CS,DS,CD".
#pragma once

#include <string_view>

namespace wx {

struct DeviceSettings {
  int port = 0;           // 1-3: COM1-COM3
  int baud = 300;
  char parity = 'E';      // 'N', 'E', 'O', 'S', 'M'
  int dataBits = 7;       // 5-8
  int stopBits = 1;       // 1, 2
  bool rtsOff = false;    // "RS": request-to-send held off
  // How long opening waits for each modem line, in ms; 0: neither waited for
  // nor tested. "CS", "DS", "CD" without a number mean 0; left out, the line
  // keeps its traditional default.
  int ctsTimeoutMs = 1000;
  int dsrTimeoutMs = 1000;
  int cdTimeoutMs = 0;
};

// Reads a device text: "COMn:" and then, separated by commas, speed, parity,
// data bits and stop bits (each may be left empty for its default), followed
// by options. Throws PlatformError naming the text and the field it cannot read.
DeviceSettings parseDeviceText(std::string_view text);

}  // namespace wx
