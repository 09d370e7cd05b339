// Reads the four calibration tables. Each file holds at least 256 numbers,
// separated by blanks, commas or line ends; the k-th number is the value of
// byte k. Byte 0 is no reading and always converts to 0.
#include "config/calibration.h"

#include <array>
#include <string>

#include "base/errors.h"
#include "os/files.h"
#include "text/rounding.h"
#include "text/item_reader.h"

namespace wx {
namespace {

constexpr int kTableNumbers = 256;

float readEntry(ItemReader& reader, int k) {
  if (reader.atEnd()) {
    throw PlatformError(reader.name() + ": too few numbers: " + std::to_string(k - 1) + " of " +
                        std::to_string(kTableNumbers));
  }
  return reader.readNumber("number " + std::to_string(k) + " of " + std::to_string(kTableNumbers));
}

// The tables are the station's own files, which may be links to another disk.
ItemReader openTable(const std::string& name) { return ItemReader(name, readStationFile(name, Links::Follow)); }

}  // namespace

CalibrationTables readCalibrationTables() {
  // All four are opened first and then read number by number in turn, so a
  // missing file is reported before any short one.
  std::array<ItemReader, 4> readers{openTable(kCalibrationTableFiles[0]), openTable(kCalibrationTableFiles[1]),
                                    openTable(kCalibrationTableFiles[2]), openTable(kCalibrationTableFiles[3])};
  CalibrationTables tables;
  std::array<CalibrationTable*, 4> targets{&tables.ktyTable, &tables.baroTable, &tables.hygTable,
                                           &tables.luxTable};
  for (int k = 1; k <= kTableNumbers; ++k) {
    for (std::size_t t = 0; t < readers.size(); ++t) targets[t]->entries[k] = readEntry(readers[t], k);
  }
  return tables;
}

CalibrationTable parseCalibrationTable(const std::string& name, const std::string& content) {
  ItemReader reader(name, content);
  CalibrationTable table;
  for (int k = 1; k <= kTableNumbers; ++k) table.entries[k] = readEntry(reader, k);
  return table;
}

float lookup(const CalibrationTable& table, float byteValue) {
  const int index = roundHalfEven(byteValue);
  // Value-set bytes are 0-255; anything else has no entry and reads as no reading.
  if (index < 0 || index >= static_cast<int>(table.entries.size())) return 0;
  return table.entries[index];
}

}  // namespace wx
