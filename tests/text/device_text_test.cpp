/*
 * Checks how a serial device text becomes DeviceSettings, and what is refused. Accepted texts are
 * compared field by field, including the defaults for what is left out. Refused ones must throw a
 * PlatformError that quotes the text and names the offending part.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "text/device_text.h"

namespace wx {
namespace {

struct Good {
  std::string text;
  int port, baud;
  char parity;
  int dataBits, stopBits;
  bool rtsOff;
  int cts, dsr, cd;
};

TEST(DeviceText, ReadsWhatTheTextSays) {
  // Letter case does not matter, and parity comes out as a capital. Stop bits left out become 2 at
  // 110 baud and 1 at 300. CS, DS or CD without a number means a timeout of 0; left out
  // altogether, CTS and DSR get 1000 ms and CD gets 0.
  const std::vector<Good> cases{
      {"COM1:2400,N,8,1,RS,CS,DS,CD", 1, 2400, 'N', 8, 1, true, 0, 0, 0},
      {"COM3:2400,N,8,1,RS,CS,DS,CD", 3, 2400, 'N', 8, 1, true, 0, 0, 0},
      {"com2:9600,e,7,2", 2, 9600, 'E', 7, 2, false, 1000, 1000, 0},
      // Left-out fields keep the traditional defaults.
      {"COM1:", 1, 300, 'E', 7, 1, false, 1000, 1000, 0},
      {"COM1:,,8", 1, 300, 'E', 8, 1, false, 1000, 1000, 0},
      {"COM1:110", 1, 110, 'E', 7, 2, false, 1000, 1000, 0},
      {"COM2:1200,O,8,1,CS500,DS0,CD20", 2, 1200, 'O', 8, 1, false, 500, 0, 20},
      {"COM1:2400,N,8,1,BIN,RB4096,CS,DS,CD", 1, 2400, 'N', 8, 1, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const DeviceSettings d = parseDeviceText(c.text);
    EXPECT_EQ(d.port, c.port);
    EXPECT_EQ(d.baud, c.baud);
    EXPECT_EQ(d.parity, c.parity);
    EXPECT_EQ(d.dataBits, c.dataBits);
    EXPECT_EQ(d.stopBits, c.stopBits);
    EXPECT_EQ(d.rtsOff, c.rtsOff);
    EXPECT_EQ(d.ctsTimeoutMs, c.cts);
    EXPECT_EQ(d.dsrTimeoutMs, c.dsr);
    EXPECT_EQ(d.cdTimeoutMs, c.cd);
  }
}

TEST(DeviceText, RefusesWhatItCannotHonourNamingTheField) {
  // The second text must appear in the message. Options are named in capitals there, so "CSx" is
  // looked for as "CSX".
  const std::vector<std::pair<std::string, std::string>> cases{
      {"2400,N,8,1", "COMn:"},
      {"COM4:2400,N,8,1", "COM4"},
      {"LPT1:2400", "LPT1"},
      {"COM1:2401,N,8,1", "2401"},
      {"COM1:2400,X,8,1", "parity \"X\""},
      {"COM1:2400,N,9,1", "data bits \"9\""},
      {"COM1:2400,N,8,3", "stop bits \"3\""},
      {"COM1:2400,N,8,1,RS,CSx", "CSX"},
      {"COM1:2400,N,8,1,ASC", "ASC"},
  };
  for (const auto& [text, named] : cases) {
    SCOPED_TRACE(text);
    try {
      parseDeviceText(text);
      ADD_FAILURE() << "accepted";
    } catch (const PlatformError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(text), std::string::npos) << message;
      EXPECT_NE(message.find(named), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace wx
