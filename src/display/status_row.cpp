/*
 * Writes short texts into fixed cells of one text row of the graphics screen, draws a two-pixel
 * strip at the left edge, and fills a separate text screen for the reception test. Nothing is
 * remembered here: the console's cursor, its colour and what is already on the screen are the only
 * state, and some texts rely on the cursor or colour left by the print before them.
 */
#include "display/status_row.h"

#include "display/geometry.h"
#include "text/number_format.h"

namespace wx {
namespace {

// \x94 is ö in code page 437; the escape ends there because the h after it is no hex digit.
const char* const kAutomaticRaise = "    automatische Erh\x94hung der Fehlertoleranz         ";

void showTolerance(Console& console, float tolerance) {
  console.setColour(13);
  console.locate(kStatusRow, kToleranceColumn);
  console.print(formatPicture(tolerance, "###"));
}

}  // namespace

void showLiveValues(Console& con, float colour, const std::array<float, 9>& channelValue, int channelCount,
                    float pulses) {
  con.setColour(colour);
  for (int ch = 1; ch <= channelCount; ++ch) {
    con.locate(kStatusRow, liveValueColumn(ch));
    con.print(formatPicture(channelValue[static_cast<std::size_t>(ch)], "####.#"));
  }
  // The pulses get no cell of their own: they follow the last channel printed, so their column
  // moves with channelCount.
  con.print("   ");
  con.print(formatFree(pulses));
}

void showSetStatus(Console& con, float tolerance, const std::string& message) {
  showTolerance(con, tolerance);
  con.locate(kStatusRow, kRejectMarkColumn);
  con.print(" ");
  con.locate(kStatusRow, kVoltageMessageColumn);
  // Printed in colour 13, which showTolerance left set.
  con.print(message);
}

void showRejectMark(Console& con, float colour) {
  con.locate(kStatusRow, kRejectMarkColumn);
  con.setColour(colour);
  con.print("F");
  con.newLine();
}

void showToleranceRaised(Console& con, float tolerance) {
  con.setColour(12);
  con.locate(kStatusRow, kRaiseMessageColumn);
  con.print(kAutomaticRaise);
  showTolerance(con, tolerance);
}

void showSirenMessage(Console& con, bool toleranceAlarm) {
  con.locate(kStatusRow, kSirenMessageColumn);
  // Cursor and colour are set even without a tolerance alarm, so a text the caller prints next
  // lands here.
  con.setColour(13);
  if (toleranceAlarm) con.print("Fehlertoleranz >= 200, bel. Taste weiter");
}

void drawProgress(Console& con, float top) {
  con.line(0, kProgressBottom, 0, top, 15);
  con.line(1, kProgressBottom, 1, top, 15);
}

void eraseProgress(Console& con) {
  // Pixel row 0 is the top of the screen, so this covers a strip of whatever height was drawn.
  con.line(0, kProgressBottom, 0, 0, 0);
  con.line(1, kProgressBottom, 1, 0, 0);
}

void showReceptionTestScreen(Console& con) {
  con.clear();
  // The second title covers the first completely.
  con.locate(kReceptionTitleRow, kReceptionColumn);
  con.print("Synchronisation der Schnittstelle");
  con.locate(kReceptionTitleRow, kReceptionTitleColumn);
  con.print("             Empfangstest und Synchronisation der Eingangsdaten");
  con.locate(kReceptionSetRow, kReceptionTitleColumn);
  con.setColour(0, 12);
  con.print("kein Empfangssignal vorhanden, wenn nichts kommt, muss Prog. abgebrochen werden!");
  // Back to white on black, or the rows printed next would keep the highlight.
  con.setColour(15, 0);
}

void showReceptionAttempt(Console& con, float attempt) {
  con.locate(kReceptionAttemptRow, kReceptionColumn);
  con.print(formatFree(attempt) + ". Wertesatz ");
  con.newLine();
}

void showReceptionSet(Console& con, const ValueSet& set) {
  // Only the channels; a shorter row does not blank what a longer one left.
  con.locate(kReceptionSetRow, kReceptionColumn);
  for (std::size_t i = 1; i <= 8; ++i) con.print(formatFree(set[i]));
}

void showBadReception(Console& con) {
  con.locate(kReceptionAttemptRow, kReceptionColumn);
  con.setColour(0, 12);
  con.print("         Schlechter Empfang, Abbruch bel. Taste");
}

}  // namespace wx
