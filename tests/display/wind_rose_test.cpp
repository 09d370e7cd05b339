#include "display/wind_rose.h"

#include <gtest/gtest.h>

#include <vector>

#include "display/layout.h"

namespace wx {
namespace {

class WindRoseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console.graphicsScreen();
    settings.windCentreX = 610;
    settings.windCentreY = 444;
    settings.windRadius = 29;
    settings.piValue = 3.14f;
  }
  void needle(float direction) {
    measurement.windDirectionNow = direction;
    drawWindNeedle(console, rose, settings, measurement);
  }
  int countInBox(int colour) const {
    int n = 0;
    for (int y = 413; y <= 479; ++y)
      for (int x = 581; x <= 639; ++x) n += console.pixel(x, y) == colour;
    return n;
  }

  Console console;
  WindRoseState rose;
  SessionSettings settings;
  MeasurementState measurement;
};

TEST_F(WindRoseTest, NeedleEndsOnTheCircle) {
  struct Case {
    float direction;
    int endX, endY, beyondX, beyondY, halfwayX, halfwayY;
  };
  const std::vector<Case> cases = {
      {0, 610, 415, 610, 414, 610, 430},
      {90, 639, 444, 640, 444, 625, 444},
      {180, 610, 473, 610, 474, 610, 458},
      {270, 581, 444, 580, 444, 595, 444},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << c.direction);
    console.graphicsScreen();
    rose = WindRoseState{};
    needle(c.direction);
    EXPECT_EQ(console.pixel(c.endX, c.endY), 12);
    EXPECT_EQ(console.pixel(c.halfwayX, c.halfwayY), 12);
    EXPECT_EQ(console.pixel(c.beyondX, c.beyondY), 0);
    EXPECT_EQ(console.pixel(610, 444), 12);
  }
}

TEST_F(WindRoseTest, FirstNeedleOfARunLeavesNoGreen) {
  // Both offsets are zero: the green "previous needle" is a point at the centre,
  // which the new needle covers.
  needle(90);
  EXPECT_EQ(countInBox(2), 0);
  EXPECT_EQ(console.pixel(610, 444), 12);
  EXPECT_EQ(console.pixel(610, 415), 15);  // circle
  EXPECT_EQ(console.pixel(610, 473), 15);
  EXPECT_NEAR(rose.needleDx, 29, 1e-3);
  EXPECT_NEAR(rose.needleDy, 0.023f, 1e-3);
}

TEST_F(WindRoseTest, PreviousNeedleTurnsGreen) {
  needle(0);
  needle(90);
  EXPECT_EQ(console.pixel(610, 430), 2);
  EXPECT_EQ(console.pixel(610, 416), 2);
  EXPECT_EQ(console.pixel(610, 415), 15);  // the circle is drawn over the old tip
  EXPECT_EQ(console.pixel(625, 444), 12);
  EXPECT_EQ(console.pixel(610, 444), 12);
  needle(90);  // the same direction again: red covers its green copy
  EXPECT_EQ(console.pixel(625, 444), 12);
  EXPECT_EQ(console.pixel(610, 430), 2);
}

TEST_F(WindRoseTest, BlankingClearsTheBoxOnlyAndKeepsTheNeedle) {
  SessionSettings layoutSettings;
  drawScreenLayout(console, ChannelTable{}, layoutSettings, 20, 1000);
  console.point(580, 450, 5);
  console.point(600, 412, 5);
  needle(0);
  needle(90);
  clearWindDisplay(console);
  for (int colour = 1; colour < 16; ++colour) EXPECT_EQ(countInBox(colour), 0) << colour;
  EXPECT_EQ(console.pixel(580, 450), 5);
  EXPECT_EQ(console.pixel(600, 412), 5);
  EXPECT_EQ(console.pixel(579, 450), 7);  // the table's right edge
  // The next needle starts a new fan with the last one in green.
  needle(180);
  EXPECT_EQ(console.pixel(625, 444), 2);
  EXPECT_EQ(console.pixel(610, 460), 12);
  EXPECT_EQ(console.pixel(610, 430), 0);  // the needle at 0 was blanked for good
}

}  // namespace
}  // namespace wx
