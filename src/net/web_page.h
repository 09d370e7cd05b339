// The page at "/": one self-contained HTML document (styles and script inline,
// nothing fetched from elsewhere) that shows the live screen, the last period's
// values and plots of the run's periods, from the server's own JSON and PNG.
#pragma once

#include <string_view>

namespace wx {

std::string_view webPage();

}  // namespace wx
