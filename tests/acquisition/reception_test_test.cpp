#include "acquisition/reception_test.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/errors.h"
#include "support/fakes.h"

namespace wx {
namespace {

using Set = std::array<int, 14>;

Set filled(int value) {
  Set s;
  s.fill(value);
  return s;
}

class ReceptionTest : public ::testing::Test {
 protected:
  // The test ends the program with a failure status and says why.
  void expectGivenUp() {
    try {
      runReceptionTest(platform, run);
      FAIL() << "returned";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, 1);
      EXPECT_EQ(end.message,
                "no two agreeing value sets from the station in 30 tries; check the receiver and the link");
    }
  }
  Console console;
  test::FakeKeyboard keyboard;
  test::FakeTones tones;
  test::FakeClock clock;
  test::FakeRandom random;
  test::FakeSerialPort port;
  TypedAnswers typed{keyboard};
  Platform platform{console, keyboard, tones, clock, random, port, typed};
  RunRecord run;

  void SetUp() override {
    run.settings.portNumber = "1";
    tones.clock = &clock;
  }

  void send(const Set& s) {
    for (int b : s) port.bytes({b});
  }
  // Row 11 from column 20: the counter line.
  std::string counterText() { return console.rowText(11).substr(19, 16); }
};

TEST_F(ReceptionTest, TwoEqualValueSetsPassWithThePortLeftOpen) {
  const Set a{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 255};
  send(a);
  send(a);
  runReceptionTest(platform, run);

  EXPECT_TRUE(port.isOpen());
  EXPECT_EQ(port.opened.size(), 1u);
  EXPECT_EQ(port.closes, 0);
  EXPECT_TRUE(port.script.empty());
  for (std::size_t i = 1; i <= 14; ++i) EXPECT_EQ(run.measurement.currentSet[i], a[i - 1]) << i;

  // The second heading covers the first completely.
  EXPECT_EQ(console.rowText(10),
            std::string(9, ' ') + "             Empfangstest und Synchronisation der Eingangsdaten" +
                std::string(8, ' '));
  EXPECT_EQ(counterText(), " 2 . Wertesatz  ");
  // The values overwrite the warning from column 20; its first ten characters stay.
  EXPECT_EQ(console.rowText(13).substr(9, 10), "kein Empfa");
  EXPECT_EQ(console.cell(13, 10).fg, 0);
  EXPECT_EQ(console.cell(13, 10).bg, 12);
  EXPECT_EQ(console.rowText(13).substr(19, 24), " 1  2  3  4  5  6  7  8 ");
  EXPECT_EQ(console.cell(13, 21).fg, 15);
  EXPECT_EQ(console.cell(13, 21).bg, 0);
  EXPECT_TRUE(tones.played.empty());
}

TEST_F(ReceptionTest, AgreementIsWithinTenInPositionsOneToEight) {
  struct Case {
    std::size_t position;  // 1-14
    int difference;
    bool passesAtOnce;
  };
  const std::vector<Case> cases{
      {1, 10, true}, {1, 11, false}, {8, -10, true}, {8, -11, false}, {4, 11, false},
      {9, 200, true}, {10, -100, true}, {11, 50, true}, {14, 255 - 100, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << c.position << " by " << c.difference);
    test::FakeSerialPort fresh;
    port = fresh;
    run = RunRecord{};
    run.settings.portNumber = "1";
    Set first = filled(100);
    Set second = first;
    second[c.position - 1] += c.difference;
    send(first);
    send(second);
    if (!c.passesAtOnce) send(second);  // read after the re-open
    runReceptionTest(platform, run);
    EXPECT_TRUE(port.script.empty());
    EXPECT_EQ(port.opened.size(), c.passesAtOnce ? 1u : 2u);
  }
}

// After a re-open the first value set is compared with the last one before it.
TEST_F(ReceptionTest, AMismatchReopensAndComparesWithTheSetBeforeIt) {
  send(filled(100));
  send(filled(50));
  send(filled(55));  // within 10 of the second, not of the first
  runReceptionTest(platform, run);
  EXPECT_EQ(port.opened.size(), 2u);
  EXPECT_EQ(port.closes, 1);
  EXPECT_EQ(counterText(), " 3 . Wertesatz  ");
  EXPECT_EQ(run.measurement.currentSet[1], 55);
}

// Every read asks for the rest of its value set, so the port can wait for it
// at once; the read repeated after the error asks for the whole set again.
TEST_F(ReceptionTest, AReadErrorBeforeTheFirstByteRepeatsTheRead) {
  port.error();
  send(filled(9));
  send(filled(9));
  runReceptionTest(platform, run);
  EXPECT_EQ(port.opened.size(), 2u);
  EXPECT_TRUE(port.script.empty());
  std::vector<int> rest{14};
  for (int set = 0; set < 2; ++set)
    for (int wanted = 14; wanted >= 1; --wanted) rest.push_back(wanted);
  EXPECT_EQ(port.wanted, rest);
}

TEST_F(ReceptionTest, PassesAtValueSet29) {
  for (int n = 1; n <= 28; ++n) send(filled(n % 2 == 0 ? 0 : 50));
  send(filled(3));  // agrees with set 28
  runReceptionTest(platform, run);
  EXPECT_EQ(counterText(), " 29 . Wertesatz ");
  EXPECT_EQ(port.opened.size(), 28u);  // at the start, then after sets 2 to 28
  EXPECT_TRUE(port.isOpen());
  EXPECT_TRUE(tones.played.empty());
}

TEST_F(ReceptionTest, GivesUpAtValueSet30WithTheSirenUntilAKey) {
  for (int n = 1; n <= 29; ++n) send(filled(n % 2 == 0 ? 0 : 50));
  send(filled(0));  // agrees with set 29, but is not judged
  keyboard.nothing(3);
  keyboard.keys("a");
  expectGivenUp();
  EXPECT_TRUE(port.script.empty());
  EXPECT_EQ(port.opened.size(), 29u);  // at the start, then after sets 2 to 29
  EXPECT_EQ(console.rowText(11).substr(19, 47), "         Schlechter Empfang, Abbruch bel. Taste");
  EXPECT_EQ(console.cell(11, 30).fg, 0);
  EXPECT_EQ(console.cell(11, 30).bg, 12);
  EXPECT_EQ(tones.played.size(), 8u);  // four pairs, the key after the fourth
  EXPECT_TRUE(keyboard.script.empty());
  // The reception test raises no tolerance message.
  EXPECT_EQ(console.rowText(1), std::string(80, ' '));
}

// A recorder left alone gives up all the same: the message and ten seconds of
// siren, then the end with a failure status, so a service manager starts it again.
TEST_F(ReceptionTest, GivesUpAfterTenSecondsOfSirenWhenNobodyCanPressAKey) {
  for (int n = 1; n <= 30; ++n) send(filled(n % 2 == 0 ? 0 : 50));
  keyboard.person = false;
  expectGivenUp();
  EXPECT_EQ(console.rowText(11).substr(19, 47), "         Schlechter Empfang, Abbruch bel. Taste");
  EXPECT_GE(clock.elapsed, 10.0);
  EXPECT_LT(clock.elapsed, 10.02);  // stopped at the first look after ten seconds
}

}  // namespace
}  // namespace wx
