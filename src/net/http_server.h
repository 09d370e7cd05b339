// The read-only web server of --http: the page, the last period and the
// screen as PNG from LiveData, the periods and the history from the archive
// (HistoryApi). It answers on threads of its own, with bounds on connections,
// request size and time, so that no client can hold up the acquisition or the
// other clients.
#pragma once

#include <memory>
#include <string>

#include "net/history_api.h"
#include "net/live_data.h"
#include "os/event_log.h"

namespace wx {

struct HttpSettings {
  std::string address = "127.0.0.1";  // numeric IPv4 or IPv6
  int port = 0;                        // 0: any free port (tests)
  int timeoutSeconds = 10;             // a connection silent this long is closed
};

class HttpServer {
 public:
  // Listens at once. Throws PlatformError "ADDR:PORT: <reason>" when it
  // cannot (port taken, address not ours). data, history and log outlive it.
  HttpServer(const HttpSettings& settings, const LiveData& data, HistoryApi& history, const EventLog& log);
  ~HttpServer();  // stops listening and ends open connections
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int port() const;  // the port listened on

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace wx
