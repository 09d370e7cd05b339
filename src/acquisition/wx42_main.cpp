// wx42: records a CONRAD weather station's value sets.
#include "platform/program.h"

int main(int argc, char** argv) {
  return wx::runProgram(argc, argv, {"wx42", "Records the value sets of a weather station.", true},
                        [](wx::ProgramContext& ctx) {
                          ctx.platform.console.print("Erfassung noch nicht eingebaut");
                          ctx.platform.console.newLine();
                          ctx.presenter.refresh(true);
                        });
}
