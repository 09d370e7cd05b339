#include "net/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "base/errors.h"
#include "export/data_export.h"
#include "net/microhttpd_library.h"
#include "net/web_page.h"
#include "net/web_routes.h"
#include "present/snapshot.h"

namespace wx {
namespace {

// Bounds that keep a misbehaving or hostile client from costing more than a
// little memory and one slot each. Clients that open connections and never
// finish a request hold their slots until the guard below cuts them, and new
// connections wait meanwhile: slots enough for a crowd of such clients (200 in
// the tests) keep an ordinary request answered at once, and the limit per
// address leaves half of them to other addresses however many one address
// opens. 512 stays well below the usual limit of 1024 open files. A browser
// tab needs two or three connections; 32 KiB per connection hold any honest
// request's headers and the answer's headers with room to spare.
constexpr unsigned kConnectionLimit = 512;
constexpr unsigned kConnectionsPerAddress = 256;
constexpr std::size_t kConnectionMemory = 32 * 1024;

// The library's own complaints (refused connections, broken clients) come in
// floods when something is wrong; a few a minute tell the story.
constexpr int kLogLinesPerMinute = 5;

// The periods are sent in pieces of about this size, so that a long run's CSV
// is never held whole in memory and the thread stays free for other clients.
constexpr std::size_t kStreamPiece = 16 * 1024;

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kCsv = "text/csv; charset=utf-8";
constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kPng = "image/png";

// The page's script and style are inline; it fetches only from this server
// and shows the screen through blob: or data: URLs. No other site may frame
// it (clickjacking).
constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
    "img-src 'self' blob: data:; connect-src 'self'; frame-ancestors 'none'";
// Every other answer is data, never a document to run or frame.
constexpr const char* kDataPolicy = "default-src 'none'; frame-ancestors 'none'";

// What every answer says, whatever its route: the type as sent, no address
// of this server passed on to links, no framing, and asked again each time
// (the station's values change every period; the ETag saves the body).
void addCommonHeaders(MHD_Response* r, const char* policy = kDataPolicy) {
  mhd.add_response_header(r, "X-Content-Type-Options", "nosniff");
  mhd.add_response_header(r, "Referrer-Policy", "no-referrer");
  mhd.add_response_header(r, "Content-Security-Policy", policy);
  mhd.add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL, "no-cache");
}

MHD_Response* textResponse(std::string_view body, const char* type, const char* policy = kDataPolicy) {
  MHD_Response* r =
      mhd.create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
  if (r) {
    mhd.add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, type);
    addCommonHeaders(r, policy);
  }
  return r;
}

MHD_Result sendAnswer(MHD_Connection* connection, unsigned status, MHD_Response* response) {
  if (!response) return MHD_NO;  // out of memory: the library closes the connection
  const MHD_Result result = mhd.queue_response(connection, status, response);
  mhd.destroy_response(response);  // the queue holds its own reference
  return result;
}

MHD_Result sendError(MHD_Connection* connection, unsigned status, std::string_view message) {
  return sendAnswer(connection, status, textResponse("{\"error\":" + jsonString(message) + "}", kJson));
}

// The library asks for the periods' text while it sends them.
ssize_t readPeriods(void* cls, std::uint64_t, char* buffer, std::size_t max) {
  const std::size_t n = static_cast<PeriodText*>(cls)->read(buffer, max);
  return n == 0 ? MHD_CONTENT_READER_END_OF_STREAM : static_cast<ssize_t>(n);
}

void releasePeriods(void* cls) { delete static_cast<PeriodText*>(cls); }

}  // namespace

struct HttpServer::Impl {
  Impl(const LiveData& data, HistoryApi& history, const EventLog& log) : data(data), history(history), log(log) {}
  ~Impl() {
    if (guard.joinable()) {
      {
        std::lock_guard<std::mutex> lock(watchMutex);
        stopping = true;
      }
      wake.notify_all();
      guard.join();
    }
    if (daemon) mhd.stop_daemon(daemon);
    for (MHD_Response* r : {page, current.response, screen.response}) {
      if (r) mhd.destroy_response(r);
    }
  }

  const LiveData& data;
  HistoryApi& history;
  const EventLog& log;
  MHD_Daemon* daemon = nullptr;
  std::string etagPrefix;  // differs between starts, so a browser's old tag cannot match a new run's
  MHD_Response* page = nullptr;

  // The library's messages: kept while starting (for the exception), then
  // logged with a limit per minute.
  std::mutex logMutex;
  bool starting = true;
  std::string startError;
  std::chrono::steady_clock::time_point windowStart;
  int linesInWindow = 0;
  int leftOut = 0;

  // The answers of /api/current.json and /screen.png for the newest version,
  // shared by every client that asks for the same one.
  struct Cached {
    std::uint64_t version = 0;
    MHD_Response* response = nullptr;
    std::string etag;
  };
  std::mutex cacheMutex;
  Cached current;
  Cached screen;

  void libraryMessage(const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::string message(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    {
      std::lock_guard<std::mutex> lock(logMutex);
      if (starting) {
        if (startError.empty()) startError = message;
        return;
      }
    }
    note(message);
  }

  // Writes "web server: <message>" to the log, at most a few a minute.
  void note(const std::string& message) {
    std::lock_guard<std::mutex> lock(logMutex);
    const auto now = std::chrono::steady_clock::now();
    if (now - windowStart >= std::chrono::minutes(1)) {
      if (leftOut > 0) log.write("web server: " + std::to_string(leftOut) + " more messages left out");
      windowStart = now;
      linesInWindow = 0;
      leftOut = 0;
    }
    if (linesInWindow >= kLogLinesPerMinute) {
      ++leftOut;
      return;
    }
    ++linesInWindow;
    log.write("web server: " + message);
  }

  // The cached answer for version, made by make() when the version is new;
  // queueing it takes a reference of its own. Called with cacheMutex held, which stays held until the answer is queued,
  // so that a newer version cannot free the response in between.
  template <typename Make>
  MHD_Response* cachedResponse(Cached& cached, std::uint64_t version, const char* tagKind, Make make,
                               std::string& etag) {
    if (!cached.response || cached.version != version) {
      MHD_Response* fresh = make();
      if (!fresh) return nullptr;
      cached.etag = "\"" + etagPrefix + tagKind + std::to_string(version) + "\"";
      mhd.add_response_header(fresh, MHD_HTTP_HEADER_ETAG, cached.etag.c_str());
      if (cached.response) mhd.destroy_response(cached.response);  // clients still sending it keep theirs
      cached.response = fresh;
      cached.version = version;
    }
    etag = cached.etag;
    return cached.response;
  }

  MHD_Result sendCached(MHD_Connection* connection, MHD_Response* response, const std::string& etag) {
    if (matchesTag(mhd.lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_IF_NONE_MATCH),
                   etag)) {
      MHD_Response* empty = mhd.create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
      if (empty) {
        mhd.add_response_header(empty, MHD_HTTP_HEADER_ETAG, etag.c_str());
        addCommonHeaders(empty);
      }
      return sendAnswer(connection, MHD_HTTP_NOT_MODIFIED, empty);
    }
    return mhd.queue_response(connection, MHD_HTTP_OK, response);
  }

  MHD_Result answerCurrent(MHD_Connection* connection) {
    const LiveData::Current now = data.current();
    if (!now.json) return sendError(connection, MHD_HTTP_SERVICE_UNAVAILABLE, "no period yet");
    std::string etag;
    std::lock_guard<std::mutex> lock(cacheMutex);
    MHD_Response* r = cachedResponse(
        current, now.version, "p", [&] { return textResponse(*now.json, kJson); }, etag);
    if (!r) return MHD_NO;
    return sendCached(connection, r, etag);
  }

  MHD_Result answerScreen(MHD_Connection* connection) {
    const LiveData::Screen now = data.screen();
    if (!now.image) return sendError(connection, MHD_HTTP_SERVICE_UNAVAILABLE, "no screen yet");
    std::string etag;
    const char* failure = nullptr;
    std::lock_guard<std::mutex> lock(cacheMutex);
    MHD_Response* r = cachedResponse(
        screen, now.version, "s",
        [&]() -> MHD_Response* {
          std::string png;
          failure = encodePng(png, *now.image);
          return failure ? nullptr : textResponse(png, kPng);
        },
        etag);
    if (failure) {
      note(std::string("screen picture: ") + failure);
      return sendError(connection, MHD_HTTP_INTERNAL_SERVER_ERROR, "screen picture failed");
    }
    if (!r) return MHD_NO;
    return sendCached(connection, r, etag);
  }

  static HistoryApi::Arguments arguments(MHD_Connection* connection) {
    return [connection](const char* name) -> std::optional<std::string> {
      const char* value = mhd.lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, name);
      if (!value) return std::nullopt;
      return std::string(value);
    };
  }

  MHD_Result answerPeriods(MHD_Connection* connection, WebReply& reply) {
    MHD_Response* r = mhd.create_response_from_callback(MHD_SIZE_UNKNOWN, kStreamPiece, &readPeriods,
                                                        reply.periods.get(), &releasePeriods);
    if (!r) return MHD_NO;
    reply.periods.release();  // the response frees it
    mhd.add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, reply.csv ? kCsv : kJson);
    addCommonHeaders(r);
    return sendAnswer(connection, MHD_HTTP_OK, r);
  }

  MHD_Result answer(MHD_Connection* connection, std::string_view url) {
    WebReply reply = routeRequest(url, arguments(connection), history);
    switch (reply.kind) {
      case WebReply::Kind::Page:
        return mhd.queue_response(connection, MHD_HTTP_OK, page);
      case WebReply::Kind::Current:
        return answerCurrent(connection);
      case WebReply::Kind::Screen:
        return answerScreen(connection);
      case WebReply::Kind::Periods:
        return answerPeriods(connection, reply);
      case WebReply::Kind::Json:
        break;
    }
    return sendAnswer(connection, reply.status, textResponse(reply.body, kJson));
  }

  // The library's timeout counts from the last byte received, so a client
  // that trickles its request a byte at a time would keep its connection for
  // hours. Each request must arrive whole within the timeout of the
  // connection's start or of the answer before; the guard thread cuts those
  // that do not. Answers being sent are left alone: a large CSV may take a
  // slow reader long.
  struct Watched {
    MHD_socket fd = MHD_INVALID_SOCKET;
    std::chrono::steady_clock::time_point waitingSince;
    bool answering = false;
  };
  std::chrono::seconds requestTime{10};
  std::mutex watchMutex;
  std::condition_variable wake;
  bool stopping = false;
  std::unordered_map<MHD_Connection*, Watched> watched;
  std::thread guard;

  void guardRequests() {
    std::unique_lock<std::mutex> lock(watchMutex);
    while (!stopping) {
      const auto now = std::chrono::steady_clock::now();
      std::optional<std::chrono::steady_clock::time_point> next;
      for (auto& [connection, w] : watched) {
        if (w.answering) continue;
        if (now - w.waitingSince >= requestTime) {
          // The library closes the socket only after it told us (under this
          // lock) that the connection ended, so fd is still this connection's.
          ::shutdown(w.fd, SHUT_RDWR);
          w.answering = true;  // cut once
        } else if (!next || w.waitingSince + requestTime < *next) {
          next = w.waitingSince + requestTime;
        }
      }
      if (next) {
        wake.wait_until(lock, *next);
      } else {
        wake.wait(lock);
      }
    }
  }

  static void onConnection(void* cls, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
    auto* self = static_cast<Impl*>(cls);
    std::lock_guard<std::mutex> lock(self->watchMutex);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      const MHD_ConnectionInfo* info = mhd.get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
      if (info) self->watched[connection] = {info->connect_fd, std::chrono::steady_clock::now(), false};
      self->wake.notify_one();
    } else {
      self->watched.erase(connection);
    }
  }

  void setAnswering(MHD_Connection* connection, bool answering) {
    std::lock_guard<std::mutex> lock(watchMutex);
    auto it = watched.find(connection);
    if (it == watched.end()) return;
    it->second.answering = answering;
    it->second.waitingSince = std::chrono::steady_clock::now();
    if (!answering) wake.notify_one();
  }

  static void onCompleted(void* cls, MHD_Connection* connection, void**, MHD_RequestTerminationCode) {
    static_cast<Impl*>(cls)->setAnswering(connection, false);
  }

  static void logThrough(void* cls, const char* format, va_list args) {
    static_cast<Impl*>(cls)->libraryMessage(format, args);
  }

  static MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                              const char*, const char*, std::size_t* uploadSize, void** requestState) {
    auto* self = static_cast<Impl*>(cls);
    const std::string_view m(method);
    if (!readOnlyMethod(m)) {
      // Refused at once; the library then closes the connection without
      // reading the body.
      self->setAnswering(connection, true);
      MHD_Response* r = textResponse(kOnlyReadBody, kJson);
      if (r) mhd.add_response_header(r, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
      return sendAnswer(connection, MHD_HTTP_METHOD_NOT_ALLOWED, r);
    }
    // The first call comes with the headers; an answer queued then would make
    // the library close the connection afterwards. The second call, after the
    // (empty) body, answers and keeps the connection for the next request.
    static char headersSeen;
    if (!*requestState) {
      *requestState = &headersSeen;
      self->setAnswering(connection, true);
      return MHD_YES;
    }
    if (*uploadSize != 0) {
      *uploadSize = 0;  // a body nobody asked for is read and dropped
      return MHD_YES;
    }
    return self->answer(connection, url);
  }
};

HttpServer::HttpServer(const HttpSettings& settings, const LiveData& data, HistoryApi& history, const EventLog& log)
    : impl_(std::make_unique<Impl>(data, history, log)) {
  loadMicrohttpd();
  sockaddr_in v4{};
  sockaddr_in6 v6{};
  const sockaddr* address = nullptr;
  bool ipv6 = false;
  const std::string& host = settings.address;
  const auto where = [&] {
    const std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return shown + ":" + std::to_string(settings.port);
  };
  if (settings.port < 0 || settings.port > 65535) {
    throw PlatformError(where() + ": port out of range");
  }
  if (inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
    v4.sin_family = AF_INET;
    v4.sin_port = htons(static_cast<std::uint16_t>(settings.port));
    address = reinterpret_cast<const sockaddr*>(&v4);
  } else if (inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) == 1) {
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(static_cast<std::uint16_t>(settings.port));
    address = reinterpret_cast<const sockaddr*>(&v6);
    ipv6 = true;
  } else {
    throw PlatformError(where() + ": not a numeric IPv4 or IPv6 address");
  }

  std::random_device random;
  impl_->etagPrefix = std::to_string(random() & 0xffffff) + "-";
  const std::string_view page = webPage();
  impl_->page = textResponse(page, kHtml, kPagePolicy);
  if (!impl_->page) throw PlatformError(where() + ": out of memory");

  // One thread of the library's own: every answer is quick (cached, or sent
  // in pieces), and one thread can take at most one core from the
  // acquisition on a small machine. It waits with poll, not epoll: with
  // epoll, connections that waited beyond the limit and were closed by their
  // clients meanwhile lingered until their timeout, a full house at a time, and the
  // server stayed deaf for tens of seconds after a flood.
  impl_->requestTime = std::chrono::seconds(std::max(1, settings.timeoutSeconds));
  unsigned flags = MHD_USE_POLL_INTERNAL_THREAD | MHD_USE_ERROR_LOG;
  if (ipv6) flags |= MHD_USE_IPv6;
  impl_->daemon = mhd.start_daemon(
      flags, static_cast<std::uint16_t>(settings.port), nullptr, nullptr, &Impl::onRequest, impl_.get(),
      // The logger first, or the library complains about the options before it on standard error.
      MHD_OPTION_EXTERNAL_LOGGER, &Impl::logThrough, impl_.get(), MHD_OPTION_SOCK_ADDR, address,
      MHD_OPTION_CONNECTION_LIMIT, kConnectionLimit, MHD_OPTION_PER_IP_CONNECTION_LIMIT, kConnectionsPerAddress,
      MHD_OPTION_CONNECTION_TIMEOUT,
      static_cast<unsigned>(impl_->requestTime.count()), MHD_OPTION_CONNECTION_MEMORY_LIMIT,
      kConnectionMemory, MHD_OPTION_NOTIFY_CONNECTION, &Impl::onConnection, impl_.get(),
      MHD_OPTION_NOTIFY_COMPLETED, &Impl::onCompleted, impl_.get(), MHD_OPTION_END);
  {
    std::lock_guard<std::mutex> lock(impl_->logMutex);
    if (!impl_->daemon) {
      std::string reason = impl_->startError.empty() ? "could not start" : impl_->startError;
      // "Failed to bind to port 8080: Address already in use": the system's reason is enough.
      if (reason.rfind("Failed to bind", 0) == 0 && reason.rfind(": ") != std::string::npos) {
        reason = reason.substr(reason.rfind(": ") + 2);
      }
      throw PlatformError(where() + ": " + reason);
    }
    impl_->starting = false;
    impl_->windowStart = std::chrono::steady_clock::now();
  }
  impl_->guard = std::thread([this] { impl_->guardRequests(); });
  const std::string shown = ipv6 ? "[" + host + "]" : host;
  log.write("web server listening on http://" + shown + ":" + std::to_string(port()) + "/");
}

HttpServer::~HttpServer() = default;

int HttpServer::port() const {
  const MHD_DaemonInfo* info = mhd.get_daemon_info(impl_->daemon, MHD_DAEMON_INFO_BIND_PORT);
  return info ? info->port : 0;
}

}  // namespace wx
