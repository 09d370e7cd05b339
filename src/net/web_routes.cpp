/*
 * Chooses the reply for a path and produces period lists as text in pieces. routeRequest only
 * names the kind for the page, the current period and the screen; archive answers come from the
 * history, and long lists go out through a PeriodText that its reader drains with repeated read()
 * calls.
 */
#include "net/web_routes.h"

#include <algorithm>
#include <cstring>

#include "export/data_export.h"
#include "text/quoting.h"

namespace wx {
namespace {

// About the size of one piece the server sends; the archive is read a page
// at a time until a piece is full.
constexpr std::size_t kPiece = 16 * 1024;

}  // namespace

PeriodText::PeriodText(std::unique_ptr<HistoryApi::Periods> periods, bool json)
    : periods_(std::move(periods)), json_(json) {
  pending_ = json_ ? "[" : csvHeader(periods_->columns());
}

// Drops what was already sent, then adds whole pages of rows until a piece is full, so pending_
// can exceed kPiece by part of a page. An empty page marks the end; with no rows at all the JSON
// text is "[" and then "]", still a valid array.
void PeriodText::fill() {
  pending_.erase(0, sent_);
  sent_ = 0;
  while (pending_.size() < kPiece && !ended_) {
    const std::vector<ExportRow> rows = periods_->next();
    for (const ExportRow& r : rows) {
      if (json_) {
        std::string row = jsonRow(r, periods_->columns());
        if (!row.empty() && row.back() == '\n') row.pop_back();
        pending_ += firstElement_ ? "" : ",\n";
        pending_ += row;
        firstElement_ = false;
      } else {
        pending_ += csvRow(r);
      }
    }
    if (rows.empty()) {
      if (json_) pending_ += "]\n";
      ended_ = true;
    }
  }
}

std::size_t PeriodText::read(char* buffer, std::size_t max) {
  // The constructor's opening goes out first, alone; the archive is read once that is used up. At
  // the end of a CSV fill() may add nothing, and n is then 0, which also tells the caller that all
  // is given.
  if (sent_ == pending_.size()) {
    if (ended_) return 0;
    fill();
  }
  const std::size_t n = std::min(max, pending_.size() - sent_);
  std::memcpy(buffer, pending_.data() + sent_, n);
  sent_ += n;
  return n;
}

bool readOnlyMethod(std::string_view method) { return method == "GET" || method == "HEAD"; }

WebReply routeRequest(std::string_view path, const HistoryApi::Arguments& arguments, HistoryApi& history) {
  WebReply reply;
  if (path == "/") {
    reply.kind = WebReply::Kind::Page;
  } else if (path == "/api/current.json") {
    reply.kind = WebReply::Kind::Current;
  } else if (path == "/screen.png") {
    reply.kind = WebReply::Kind::Screen;
  } else if (path == "/api/periods.json" || path == "/data.csv") {
    const bool json = path == "/api/periods.json";
    // Holds either periods or a finished answer; the answer goes out under the default kind, Json.
    HistoryApi::PeriodsOrAnswer found = history.periods(arguments, json);
    if (found.periods) {
      reply.kind = WebReply::Kind::Periods;
      reply.csv = !json;
      reply.periods = std::make_unique<PeriodText>(std::move(found.periods), json);
    } else {
      reply.status = found.answer.status;
      reply.body = std::move(found.answer.body);
    }
  } else if (std::optional<HistoryApi::Answer> a = history.answer(path, arguments)) {
    reply.status = a->status;
    reply.body = std::move(a->body);
  } else {
    reply.status = 404;
    reply.body = "{\"error\":" + jsonString("not found") + "}";
  }
  return reply;
}

// The etag must include its quotes, as the header's tags do. With the header "a", W/"b" and the
// etag "b", the first tag fails, the second loses its blank and its W/ and matches. A missing
// header matches nothing.
bool matchesTag(const char* header, const std::string& etag) {
  if (!header) return false;
  std::string_view rest(header);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    std::string_view tag = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    while (!tag.empty() && (tag.front() == ' ' || tag.front() == '\t')) tag.remove_prefix(1);
    while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t')) tag.remove_suffix(1);
    if (tag.substr(0, 2) == "W/") tag.remove_prefix(2);
    if (tag == "*" || tag == etag) return true;
  }
  return false;
}

}  // namespace wx
