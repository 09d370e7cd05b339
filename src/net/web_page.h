// The page at "/": one self-contained HTML document (styles and script inline,
// nothing fetched from elsewhere) that shows the live screen, the last period's
// values and plots of the run's periods, from the server's own JSON and PNG.
// It asks only this server: the screen picture every half second, the last
// period every two seconds (both answered with 304 while nothing changed), and
// the run's periods once, then only the ones after the newest it holds. Server
// text goes into the page through textContent only.
//
// The page is net/page.html, compiled in at build time (cmake/embed.cmake):
// edit it there, and open it straight from the source tree to look at it.
#pragma once

#include <string_view>

namespace wx {

// The bytes of net/page.html.
std::string_view webPage();

}  // namespace wx
