// Calibration tables: 256 numbers per sensor type, byte value b giving entry b.
#pragma once

#include <array>
#include <string>

namespace wx {

struct CalibrationTable {
  std::array<float, 257> entries{};  // entry 0 stays 0: byte 0 converts to 0
};

struct CalibrationTables {
  CalibrationTable ktyTable;   // kty.tab, temperature
  CalibrationTable baroTable;  // baro.tab, air pressure
  CalibrationTable hygTable;   // hyg.tab, relative humidity in per cent
  CalibrationTable luxTable;   // lux.tab, light
};

// The tables' files in the station directory, in the order of CalibrationTables.
inline constexpr std::array<const char*, 4> kCalibrationTableFiles{"kty.tab", "baro.tab", "hyg.tab", "lux.tab"};

// Reads kty.tab, baro.tab, hyg.tab and lux.tab from the current directory;
// throws PlatformError naming the file and the fault.
CalibrationTables readCalibrationTables();
// One table from text already read (for tests and fuzzing).
CalibrationTable parseCalibrationTable(const std::string& name, const std::string& content);

float lookup(const CalibrationTable& table, float byteValue);

}  // namespace wx
