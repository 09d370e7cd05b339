// The operations through which the main cycle and the acquisition reach the
// display, the period output, the tendency and the RAM-drive copy. The entry
// point fills them; tests fill them with recording fakes. Each takes the run
// record of the run in progress, since a restart replaces it.
#pragma once

#include <functional>
#include <string>

#include "acquisition/run_record.h"

namespace wx {

struct PeriodOperations {
  std::function<void(RunRecord&)> initChartScales;
  std::function<void(RunRecord&)> drawScreenLayout;  // with the run's two chart offsets
  std::function<void(RunRecord&, const std::string& hourText)> addHourMarker;
  std::function<void(RunRecord&)> plotPeriod;
  std::function<void(RunRecord&)> endOfPeriodOutput;
  std::function<void(RunRecord&)> updatePressureTendency;
  std::function<void(RunRecord&)> scrollCharts;
};

struct AcquisitionOperations {
  std::function<void(RunRecord&)> drawWindNeedle;
  std::function<void(RunRecord&)> clearWindDisplay;
  std::function<void(RunRecord&)> redrawCharts;
  std::function<void(RunRecord&)> safetyCopy;
  std::function<void(RunRecord&)> transferAndExit;  // does not return
};

}  // namespace wx
