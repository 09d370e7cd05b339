// What the web server answers to a request, decided without a socket: the
// route of a method and path, the answers that come from the archive (with
// the request's query parameters as the library hands them over), the
// periods as text piece by piece, and the If-None-Match header. The server
// (net/http_server.cpp) puts these on the wire; the fuzz target calls them
// directly.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "net/history_api.h"

namespace wx {

// The periods of /api/periods.json (a JSON array) or /data.csv (a header and
// rows), made a piece at a time from the archive so that a long range is
// never held whole in memory.
class PeriodText {
 public:
  PeriodText(std::unique_ptr<HistoryApi::Periods> periods, bool json);
  // Copies up to max bytes of the text into buffer; 0 once all is given.
  std::size_t read(char* buffer, std::size_t max);

 private:
  void fill();

  std::unique_ptr<HistoryApi::Periods> periods_;
  bool json_;
  bool ended_ = false;
  bool firstElement_ = true;
  std::string pending_;
  std::size_t sent_ = 0;  // of pending_
};

struct WebReply {
  enum class Kind {
    Page,     // the page
    Current,  // the last period's JSON (the server's cached answer)
    Screen,   // the screen as PNG (the server's cached answer)
    Json,     // status and body below
    Periods,  // 200 and the text of periods
  };
  Kind kind = Kind::Json;
  unsigned status = 200;
  std::string body;                     // Json
  std::unique_ptr<PeriodText> periods;  // Periods
  bool csv = false;                     // Periods: CSV rather than JSON
};

// Only GET and HEAD are answered; any other method is refused (405) before
// its body is read.
bool readOnlyMethod(std::string_view method);
constexpr std::string_view kOnlyReadBody = "{\"error\":\"only GET and HEAD\"}";

// The reply to a GET or HEAD of path (without the query) with the request's
// decoded query parameters.
WebReply routeRequest(std::string_view path, const HistoryApi::Arguments& arguments, HistoryApi& history);

// Whether an If-None-Match header names etag: a list of tags, weak or strong,
// or "*".
bool matchesTag(const char* header, const std::string& etag);

}  // namespace wx
