// brismon: the raw-byte monitor of the station's serial link.
#include "app/program.h"
#include "monitor/monitor.h"

int main(int argc, char** argv) {
  const wx::ProgramInfo info{"brismon", "shows the codes of the bytes arriving on COM1, one transmission per line", false};
  return wx::runProgram(argc, argv, info, [](wx::ProgramContext& context) {
    wx::Platform& p = context.platform;
    wx::runMonitor(p.console, p.keyboard, p.serial, p.clock);
  });
}
