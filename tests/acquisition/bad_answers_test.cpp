// Bad answers in the set-up dialog: each question refuses what the dialog
// refuses (and asks again) and takes the rest the way the run then uses it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "acquisition/acquisition_fixture.h"
#include "acquisition/dialog.h"
#include "base/errors.h"
#include "config/scratch_dir.h"
#include "support/fake_platform.h"

namespace wx {
namespace {

// The questions of a run on the line, in the order asked (the anemometer type
// only when wind speed is measured, which the default answers do).
enum Question { TestRun, Port, ConfigFile, Minutes, Balance, WindSpeed, Anemometer, WindDirection, Height, DataFile,
                RamDrive, Link, kQuestions };

struct DialogRun : test::FakePlatform {
  test::ScratchDir dir;
  RunRecord run;

  DialogRun() { test::ScratchDir::copyStation(); }
};

struct Case {
  Question question;
  std::string typed;
  // What the taken answer gives; none: the answer is refused.
  std::function<void(const RunRecord&)> check;
};

TEST(BadDialogAnswers, RefusedAndAskedAgainOrTaken) {
  const float infinity = std::numeric_limits<float>::infinity();
  const std::vector<Case> cases = {
      // Minutes: 0 (an empty answer included) is the default; anything else is
      // multiplied by 120, negative and huge values too.
      {Minutes, "nan", nullptr},
      {Minutes, "inf", nullptr},
      {Minutes, ",", nullptr},
      {Minutes, "4,5", nullptr},
      {Minutes, "   ", [](const RunRecord& r) { EXPECT_EQ(r.settings.averagingCount, 480); }},
      {Minutes, "-4", [](const RunRecord& r) {
         EXPECT_EQ(r.settings.averagingCount, -480);
         EXPECT_EQ(r.savedAveragingCount, -480);
       }},
      {Minutes, "1e30", [](const RunRecord& r) { EXPECT_EQ(r.settings.averagingCount, 1e30f * 120); }},
      // The product leaves single precision: a period without end, as typed.
      {Minutes, "1e37", [=](const RunRecord& r) { EXPECT_EQ(r.settings.averagingCount, infinity); }},
      {Height, "nan", nullptr},
      {Height, "inf", nullptr},
      {Height, ",", nullptr},
      {Height, "   ", [](const RunRecord& r) { EXPECT_EQ(r.settings.stationHeight, 460); }},
      {Height, "-4", [](const RunRecord& r) { EXPECT_EQ(r.settings.stationHeight, -4); }},
      {Height, "1e30", [](const RunRecord& r) { EXPECT_EQ(r.settings.stationHeight, 1e30f); }},
      {Anemometer, "nan", nullptr},
      {Anemometer, ",", nullptr},
      {Anemometer, "   ", [](const RunRecord& r) { EXPECT_EQ(r.settings.anemometerType, 0); }},
      {Anemometer, "-4", [](const RunRecord& r) { EXPECT_EQ(r.settings.anemometerType, -4); }},
      {Anemometer, "1e30", [](const RunRecord& r) { EXPECT_EQ(r.settings.anemometerType, 1e30f); }},
      // The port takes only 1, 2, 3 or the default.
      {Port, "nan", nullptr},
      {Port, "-4", nullptr},
      {Port, ",", nullptr},
      {Port, "   ", [](const RunRecord& r) { EXPECT_EQ(r.settings.portNumber, "1"); }},
      // Texts: only a comma is refused; blanks around an answer are dropped.
      {ConfigFile, ",", nullptr},
      {ConfigFile, "a,b", nullptr},
      {ConfigFile, "   ", [](const RunRecord& r) { EXPECT_EQ(r.settings.configFileName, "1.cfg"); }},
      {TestRun, ",", nullptr},
      {TestRun, "   ", [](const RunRecord& r) { EXPECT_FALSE(r.settings.testRun); }},
      {Balance, "nan", [](const RunRecord& r) { EXPECT_FALSE(r.settings.showBalance); }},
      {Balance, ",", nullptr},
      {Balance, "  j  ", [](const RunRecord& r) { EXPECT_TRUE(r.settings.showBalance); }},
      {DataFile, ",", nullptr},
      {DataFile, "   ", [](const RunRecord& r) { EXPECT_EQ(r.settings.dataFileName, "05011212.dat"); }},
      {DataFile, "-4", [](const RunRecord& r) { EXPECT_EQ(r.settings.dataFileName, "-4"); }},
      {Link, ",", nullptr},
      {Link, "1e30", [](const RunRecord& r) { EXPECT_EQ(r.tolerance.current, 20); }},
  };
  // A refused answer is followed by Enter, which every question takes.
  for (const Case& c : cases) {
    SCOPED_TRACE("question " + std::to_string(c.question) + ", typed \"" + c.typed + "\"");
    DialogRun d;
    for (int q = 0; q < kQuestions; ++q) {
      if (q != c.question) {
        d.keyboard.line(q == TestRun ? "n" : "");
        continue;
      }
      d.keyboard.line(c.typed);
      if (!c.check) d.keyboard.line("");
    }
    try {
      runSetupDialog(d.platform, d.run);
    } catch (const EndOfInput&) {
      ADD_FAILURE() << "ran out of answers: an answer was refused that should be taken";
      continue;
    }
    EXPECT_TRUE(d.keyboard.script.empty()) << "an answer was taken that should be refused";
    if (c.check) c.check(d.run);
  }
}

// Minutes answered with "-4": each period is then a single value set, as the
// period ends once its count is reached, and the run goes on.
TEST(BadDialogAnswers, NegativeMinutesGiveOneValueSetPerPeriod) {
  test::AcquisitionFixture f;
  f.run.settings.averagingCount = -480;
  f.sendSame(100, 3);
  EXPECT_FALSE(f.acquire());
  EXPECT_EQ(f.run.counters.setsInPeriod, 1);
  EXPECT_FALSE(f.acquire());
  EXPECT_EQ(f.run.counters.setsTotal, 2);
}

}  // namespace
}  // namespace wx
