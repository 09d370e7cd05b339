// brismon: the raw-byte monitor of the station's serial link.
#include "app/program.h"
#include "monitor/monitor.h"

namespace {

// Shows the bytes until ESC or a stop; nothing is left to save at the end.
class Brismon : public wx::ProgramBody {
 public:
  void run(wx::ProgramContext& context) override {
    wx::Platform& p = context.platform;
    wx::runMonitor(p.console, p.keyboard, p.serial, p.clock);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const wx::ProgramInfo info{"brismon", "shows the codes of the bytes arriving on COM1, one transmission per line", false};
  Brismon body;
  return wx::runProgram(argc, argv, info, body);
}
