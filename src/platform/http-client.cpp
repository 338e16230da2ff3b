/*
 * Runs HTTP requests for pages as numbered exchanges: create() checks and stores one, send()
 * starts a worker for it, and read() hands the body out piece by piece until it reports done. The
 * worker's run() loops over redirects, giving each hop a fresh HopSink that turns the transport's
 * callbacks into answers and buffered chunks. Page calls and worker meet in the Exchange, under
 * its own mutex; the client's mutex guards the id table. Stored responders are swapped out under
 * the lock and answered after its release. An exchange leaves the table on cancel or with its last
 * read answer.
 */
#include "http-client.hpp"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <optional>

#include "args.hpp"
#include "base64.hpp"
#include "shell/log.hpp"
#include "shell/runtime.hpp"
#include "shell/services.hpp"

namespace platform {

using shell::Json;

namespace {

// A threshold, not a cap: take_for_reader() stops adding chunks once this size is reached but
// never splits one. Three chunks of 100 KiB go out together as 300 KiB, because 200 KiB is still
// below 256 KiB.
constexpr std::size_t kReadChunk = 256 * 1024;
constexpr auto kReaderPatience = std::chrono::minutes(5);

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// Headers the client sets itself, as a browser does.
bool forbidden_header(std::string_view name) {
  static const char* const names[] = {"host", "content-length", "connection", "transfer-encoding", "accept-encoding",
                                      "expect", "keep-alive", "upgrade", "te", "trailer", "proxy-connection"};
  auto n = lower(name);
  return std::any_of(std::begin(names), std::end(names), [&](const char* f) { return n == f; });
}

// Accepts the characters HTTP allows in a method or header name. Spaces, colons and line breaks
// fail, so a name can't run over into the value or the next line. The empty string needs its own
// test, since all_of would let it through.
bool token(std::string_view s) {
  if (s.empty()) return false;
  return std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
  });
}

// A CR or LF would end the header line early and start another, and a NUL would cut the value
// short where it is passed on as a C string.
bool clean_value(std::string_view s) {
  return std::none_of(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// A list of pairs rather than an object, so that repeated names such as Set-Cookie and their order
// survive.
Json headers_json(const HttpHeaders& headers) {
  Json out = Json::array();
  for (const auto& [k, v] : headers) out.push_back(Json::array({k, v}));
  return out;
}

// `name` must be given in lower case, since only the stored names are lowered; the first match
// wins.
std::optional<std::string> header(const HttpHeaders& headers, std::string_view name) {
  for (const auto& [k, v] : headers) {
    if (lower(k) == name) return v;
  }
  return std::nullopt;
}

}  // namespace

std::string address_origin(std::string_view url) {
  auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return "that address";
  auto end = url.find_first_of("/?#", scheme + 3);
  auto authority = url.substr(scheme + 3, end == std::string_view::npos ? url.npos : end - scheme - 3);
  // Drops a user name and password, which would otherwise show up in error texts and the log.
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  return std::string(url.substr(0, scheme + 3)) + std::string(authority);
}

// State of one request, shared by the page's calls and the worker. The fields above the mutex are
// set in create() before the exchange enters the table; afterwards only run() changes one, the
// request's address, on the worker that also reads it.
struct HttpClient::Exchange {
  std::uint64_t rid = 0;
  std::string window;
  HttpRequest request;
  Redirects redirects = Redirects::Follow;
  int max_redirects = 20;
  std::size_t limit = 0;

  std::mutex mutex;
  std::condition_variable space;
  bool sent = false, got_head = false, finished = false, cancelled = false;
  // Counts once `finished` is set: empty then means the body ended normally.
  std::string error;
  std::deque<std::string> chunks;
  std::size_t buffered = 0;
  // Null when nobody waits. Taking one with std::exchange leaves null behind, so head(), cancel()
  // and run() can compete for it and just one of them answers.
  shell::ResponderPtr send_responder, read_responder;

  // Hands buffered bytes (or the end) to a waiting reader. Called with the lock held; the
  // answer itself is returned so it is given outside the lock.
  std::optional<std::pair<shell::ResponderPtr, shell::Result<Json>>> take_for_reader() {
    if (!read_responder) return std::nullopt;
    // Buffered data goes before the end or an error, so a transfer that breaks off still delivers
    // what had arrived.
    if (!chunks.empty()) {
      std::string data;
      while (!chunks.empty() && data.size() < kReadChunk) {
        data += chunks.front();
        buffered -= chunks.front().size();
        chunks.pop_front();
      }
      space.notify_all();
      return std::make_pair(std::exchange(read_responder, nullptr),
                            shell::Result<Json>(Json{{"data", base64_encode(data)}, {"done", false}}));
    }
    // Nothing to give yet: the responder stays in place for a later body(), run() or cancel() to
    // answer.
    if (!finished) return std::nullopt;
    if (!error.empty()) return std::make_pair(std::exchange(read_responder, nullptr), shell::Result<Json>(shell::fail(error)));
    return std::make_pair(std::exchange(read_responder, nullptr),
                          shell::Result<Json>(Json{{"data", ""}, {"done", true}}));
  }
};

namespace {

// Receives one hop. A redirect hop keeps the Location and drops its body.
class HopSink : public HttpSink {
 public:
  HopSink(HttpClient::Exchange& x, bool follow) : x_(x), follow_(follow) {}
  std::optional<std::string> location;
  long status = 0;
  bool delivered_head = false;

  void head(HttpHead head) override {
    bool redirect = head.status == 301 || head.status == 302 || head.status == 303 || head.status == 307 ||
                    head.status == 308;
    if (follow_ && redirect) {
      // A redirect status without a Location header has nowhere to go and reaches the page as an
      // ordinary answer.
      if (auto loc = header(head.headers, "location")) {
        location = *loc;
        status = head.status;
        return;
      }
    }
    delivered_head = true;
    // Answers go out as JSON text: bytes that are not UTF-8 would make it fail.
    head.status_text = to_valid_utf8(head.status_text);
    for (auto& [k, v] : head.headers) {
      k = to_valid_utf8(k);
      v = to_valid_utf8(v);
    }
    shell::ResponderPtr responder;
    {
      std::lock_guard lock(x_.mutex);
      // Set before the answer goes out: the page may call read() as soon as it has the head, and
      // read() refuses while this is false.
      x_.got_head = true;
      responder = std::exchange(x_.send_responder, nullptr);
    }
    if (responder) {
      responder->resolve(Json{{"status", head.status},
                              {"statusText", head.status_text},
                              {"headers", headers_json(head.headers)},
                              {"url", x_.request.url}});
    }
  }

  bool body(std::string_view bytes) override {
    if (location) return !cancelled();
    std::unique_lock lock(x_.mutex);
    // A page that went away without cancelling must not hold the connection for ever.
    if (!x_.space.wait_for(lock, kReaderPatience, [&] { return x_.cancelled || x_.buffered < x_.limit; })) {
      x_.cancelled = true;
      return false;
    }
    if (x_.cancelled) return false;
    // The limit is tested before adding, so the buffer may pass it by part of one chunk: with a
    // limit of 1 MiB and 1000 KiB held, a 100 KiB chunk is still taken, and the next one waits at
    // 1100 KiB.
    x_.chunks.emplace_back(bytes);
    x_.buffered += bytes.size();
    auto answer = x_.take_for_reader();
    lock.unlock();
    if (answer) answer->first->answer(std::move(answer->second));
    return true;
  }

  bool cancelled() const override {
    std::lock_guard lock(x_.mutex);
    return x_.cancelled;
  }

 private:
  HttpClient::Exchange& x_;
  bool follow_;
};

}  // namespace

HttpClient::HttpClient(shell::Runtime& runtime, std::shared_ptr<HttpTransport> transport,
                       std::vector<shell::HttpAllow> allow, std::size_t buffer_limit)
    : runtime_(runtime), transport_(std::move(transport)), allow_(std::move(allow)), buffer_limit_(buffer_limit) {}

HttpClient::~HttpClient() {
  // Takes both locks, the client's first. No other method holds one while taking the other, so a
  // change that nests them must keep this order.
  std::lock_guard lock(mutex_);
  for (auto& [rid, x] : exchanges_) {
    std::lock_guard xl(x->mutex);
    x->cancelled = true;
    x->space.notify_all();
  }
}

shell::Result<std::uint64_t> HttpClient::create(const std::string& window, HttpRequest request, Redirects redirects,
                                                 int max_redirects) {
  if (!shell::scope::http_allowed(request.url, allow_)) {
    return shell::fail("requests to " + address_origin(request.url) + " are not allowed");
  }
  if (!token(request.method)) return shell::fail("the request method is not valid");
  // run() and the curl transport compare with upper-case names such as POST and HEAD.
  for (auto& c : request.method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  HttpHeaders kept;
  for (auto& [name, value] : request.headers) {
    if (!token(name)) return shell::fail("a request header name is not valid");
    if (!clean_value(value)) return shell::fail("the value of the request header " + name + " is not valid");
    // Names on the forbidden list are dropped silently, while a malformed name or value fails the
    // whole request.
    if (!forbidden_header(name)) kept.emplace_back(std::move(name), std::move(value));
  }
  request.headers = std::move(kept);
  auto x = std::make_shared<Exchange>();
  x->window = window;
  x->request = std::move(request);
  x->redirects = redirects;
  // 50 becomes 20, and -1 becomes 0, which makes the first followed redirect fail.
  x->max_redirects = std::clamp(max_redirects, 0, 20);
  x->limit = buffer_limit_;
  std::lock_guard lock(mutex_);
  x->rid = next_++;
  exchanges_[x->rid] = x;
  return x->rid;
}

// An id that belongs to another window looks the same as one that doesn't exist. The shared_ptr
// keeps the exchange usable after forget() has dropped it from the table.
std::shared_ptr<HttpClient::Exchange> HttpClient::find(std::uint64_t rid, const std::string& window) const {
  std::lock_guard lock(mutex_);
  auto it = exchanges_.find(rid);
  if (it == exchanges_.end() || it->second->window != window) return nullptr;
  return it->second;
}

void HttpClient::forget(std::uint64_t rid) {
  std::lock_guard lock(mutex_);
  exchanges_.erase(rid);
}

std::size_t HttpClient::open_requests() const {
  std::lock_guard lock(mutex_);
  return exchanges_.size();
}

void HttpClient::send(std::uint64_t rid, const std::string& window, shell::ResponderPtr responder) {
  auto x = find(rid, window);
  if (!x) return responder->reject("there is no request " + std::to_string(rid));
  {
    std::lock_guard lock(x->mutex);
    if (x->sent) return responder->reject("the request was already sent");
    x->sent = true;
    x->send_responder = std::move(responder);
  }
  // Holding `self` and `x` keeps the client and the exchange alive until the worker is through,
  // even after a cancel.
  runtime_.spawn([self = shared_from_this(), x] { self->run(x); });
}

void HttpClient::run(std::shared_ptr<Exchange> x) {
  HttpRequest request = x->request;
  std::string failure;
  for (int hop = 0;; ++hop) {
    // Error mode counts as following here: the sink has to catch the redirect for run() to fail on
    // it. In manual mode the redirect goes to the page as it is.
    HopSink sink(*x, x->redirects != Redirects::Manual);
    auto done = transport_->perform(request, sink);
    if (sink.location && done) {
      if (x->redirects == Redirects::Error) {
        failure = "the server answered with a redirect";
        break;
      }
      // `hop` equals the number of redirects already followed. With a maximum of 2, hops 0 and 1
      // go on and a redirect at hop 2 fails, after three requests.
      if (hop >= x->max_redirects) {
        failure = "too many redirects";
        break;
      }
      auto next = transport_->resolve(request.url, *sink.location);
      if (!next) {
        failure = next.error();
        break;
      }
      // create() checked the first address only; each redirect target needs the same check before
      // it is contacted.
      if (!shell::scope::http_allowed(next.value(), allow_)) {
        failure = "the redirect to " + address_origin(next.value()) + " is not allowed";
        break;
      }
      // Scheme, host and port are compared as text, so an explicit port 443 counts as a change.
      // The headers are then gone for good: a later redirect back to the first host doesn't
      // restore them.
      if (address_origin(next.value()) != address_origin(request.url)) {
        // Credentials stay with the host they were meant for.
        std::erase_if(request.headers, [](const auto& h) {
          auto n = lower(h.first);
          return n == "authorization" || n == "cookie" || n == "x-api-key" || n == "x-goog-api-key";
        });
      }
      // As a browser does: 303, and 301/302 after a POST, go on as a GET without a body.
      if (sink.status == 303 || ((sink.status == 301 || sink.status == 302) && request.method == "POST")) {
        if (request.method != "HEAD") request.method = "GET";
        request.body.clear();
        std::erase_if(request.headers, [](const auto& h) {
          auto n = lower(h.first);
          return n == "content-type" || n == "content-encoding" || n == "content-language" || n == "content-location";
        });
      }
      {
        std::lock_guard lock(x->mutex);
        if (x->cancelled) break;
      }
      request.url = next.value();
      // head() reports this address to the page, which so learns the one that really answered.
      x->request.url = request.url;
      continue;
    }
    if (!done) failure = done.error();
    if (!sink.delivered_head && failure.empty()) failure = "the server sent no answer";
    break;
  }
  shell::ResponderPtr send_responder;
  std::optional<std::pair<shell::ResponderPtr, shell::Result<Json>>> answer;
  {
    std::lock_guard lock(x->mutex);
    x->finished = true;
    // A cancel wins over whatever error the transport gave when it was stopped.
    if (!failure.empty() && !x->cancelled) x->error = failure;
    if (x->cancelled) x->error = "the request was cancelled";
    // Still set only when no head reached the page; otherwise head() or cancel() has taken it.
    send_responder = std::exchange(x->send_responder, nullptr);
    answer = x->take_for_reader();
  }
  if (send_responder) send_responder->reject(failure.empty() ? "the request was cancelled" : failure);
  if (answer) {
    // A reader was waiting, so nothing was buffered: this is the last answer.
    forget(x->rid);
    answer->first->answer(std::move(answer->second));
  }
  // The curl transport reports a cancel with this same text. The two must stay equal, or cancelled
  // requests get logged as failures.
  if (!failure.empty() && failure != "the request was cancelled") {
    shell::log("http request to " + address_origin(request.url) + " failed: " + failure);
  }
}

void HttpClient::read(std::uint64_t rid, const std::string& window, shell::ResponderPtr responder) {
  auto x = find(rid, window);
  if (!x) return responder->reject("there is no request " + std::to_string(rid));
  std::optional<std::pair<shell::ResponderPtr, shell::Result<Json>>> answer;
  bool ended = false;
  {
    std::lock_guard lock(x->mutex);
    if (!x->got_head) return responder->reject("the response has not arrived yet");
    if (x->read_responder) return responder->reject("a read of this response is already waiting");
    x->read_responder = std::move(responder);
    // Must be worked out before take_for_reader() empties the buffer. With one chunk left after
    // the end, this read gets the data with done false and the exchange stays; the next read gets
    // the end and forgets it.
    ended = x->finished && x->chunks.empty();
    answer = x->take_for_reader();
  }
  if (ended) forget(rid);
  if (answer) answer->first->answer(std::move(answer->second));
}

shell::Result<void> HttpClient::cancel(std::uint64_t rid, const std::string& window) {
  auto x = find(rid, window);
  if (!x) return {};  // already over: nothing left to stop
  shell::ResponderPtr send_responder, read_responder;
  {
    std::lock_guard lock(x->mutex);
    // The worker notices at its next look: a body() waiting for space wakes up, and the transport
    // can poll cancelled().
    x->cancelled = true;
    x->chunks.clear();
    x->buffered = 0;
    x->space.notify_all();
    send_responder = std::exchange(x->send_responder, nullptr);
    read_responder = std::exchange(x->read_responder, nullptr);
  }
  forget(rid);
  if (send_responder) send_responder->reject("the request was cancelled");
  if (read_responder) read_responder->reject("the request was cancelled");
  return {};
}

void register_http_service(shell::Services& services, std::shared_ptr<HttpClient> client) {
  services.add("plugin:http|fetch", [client](shell::ServiceCall sc) {
    const auto& a = sc.call.args;
    HttpRequest request;
    auto method = args::optional_text(a, "method");
    auto url = args::text(a, "url");
    if (!method) return sc.call.responder->reject(method.error());
    if (!url) return sc.call.responder->reject(url.error());
    request.method = method.value().value_or("GET");
    request.url = url.value();
    if (const auto* headers = args::find(a, "headers")) {
      if (!headers->is_array()) return sc.call.responder->reject("headers must be a list of [name, value] pairs");
      for (const auto& h : *headers) {
        if (!h.is_array() || h.size() != 2 || !h[0].is_string() || !h[1].is_string()) {
          return sc.call.responder->reject("headers must be a list of [name, value] pairs");
        }
        request.headers.emplace_back(h[0].get<std::string>(), h[1].get<std::string>());
      }
    }
    auto data = args::optional_text(a, "data");
    if (!data) return sc.call.responder->reject(data.error());
    if (data.value()) {
      auto bytes = base64_decode(*data.value());
      if (!bytes) return sc.call.responder->reject(bytes.error());
      request.body = std::move(bytes.value());
    }
    auto mode = args::optional_text(a, "redirect");
    if (!mode) return sc.call.responder->reject(mode.error());
    auto redirects = HttpClient::Redirects::Follow;
    if (mode.value() == "manual") redirects = HttpClient::Redirects::Manual;
    else if (mode.value() == "error") redirects = HttpClient::Redirects::Error;
    else if (mode.value() && mode.value() != "follow") return sc.call.responder->reject("redirect must be follow, manual or error");
    int max = 20;
    // Anything but an integer leaves the default of 20; create() clamps the rest.
    if (const auto* m = args::find(a, "maxRedirections"); m && m->is_number_integer()) max = m->get<int>();
    auto rid = client->create(sc.call.window, std::move(request), redirects, max);
    if (!rid) return sc.call.responder->reject(rid.error());
    sc.call.responder->resolve(rid.value());
  });
  // Wraps a handler with the reading of `rid`. It takes a plain function pointer, so the lambdas
  // passed in can't capture; the client reaches them as an argument.
  auto with_rid = [client](void (*body)(HttpClient&, std::uint64_t, shell::ServiceCall&)) {
    return [client, body](shell::ServiceCall sc) {
      auto rid = args::id(sc.call.args, "rid");
      if (!rid) return sc.call.responder->reject(rid.error());
      body(*client, rid.value(), sc);
    };
  };
  services.add("plugin:http|fetch_send", with_rid([](HttpClient& c, std::uint64_t rid, shell::ServiceCall& sc) {
                 c.send(rid, sc.call.window, sc.call.responder);
               }));
  services.add("plugin:http|fetch_read_body", with_rid([](HttpClient& c, std::uint64_t rid, shell::ServiceCall& sc) {
                 c.read(rid, sc.call.window, sc.call.responder);
               }));
  // Serves both cancel calls: either one drops the whole exchange. An unknown id succeeds as well.
  auto cancel = [](HttpClient& c, std::uint64_t rid, shell::ServiceCall& sc) {
    sc.call.responder->answer(c.cancel(rid, sc.call.window) ? shell::Result<Json>(Json(nullptr))
                                                            : shell::Result<Json>(shell::fail("cancel failed")));
  };
  services.add("plugin:http|fetch_cancel", with_rid(cancel));
  services.add("plugin:http|fetch_cancel_body", with_rid(cancel));
}

}  // namespace platform
