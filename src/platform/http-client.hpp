#pragma once
// The pages' HTTP client ("plugin:http|..."): requests leave from the native side, only to
// the addresses of the HTTP list, on worker threads, with the response body streamed through
// a bounded buffer (a page that stops reading stops the download). No request body, header
// value or address query is ever logged.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/call.hpp"
#include "shell/result.hpp"
#include "shell/scope.hpp"

namespace shell {
class Runtime;
class Services;
}  // namespace shell

namespace platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::string body;
};

struct HttpHead {
  long status = 0;
  std::string status_text;
  HttpHeaders headers;
};

// One response as the transport delivers it, on the transport's thread.
class HttpSink {
 public:
  virtual ~HttpSink() = default;
  virtual void head(HttpHead head) = 0;  // once, before any body bytes
  // May block while the page has not read what came before; false stops the transfer.
  virtual bool body(std::string_view bytes) = 0;
  virtual bool cancelled() const = 0;
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // One exchange, redirects not followed. Blocking: runs on a worker thread.
  virtual shell::Result<void> perform(const HttpRequest& request, HttpSink& sink) = 0;
  // A Location header's address made absolute against the request's.
  virtual shell::Result<std::string> resolve(const std::string& base, const std::string& location) = 0;
};

// Held by shared_ptr: a running transfer keeps the client alive until it ends.
class HttpClient : public std::enable_shared_from_this<HttpClient> {
 public:
  HttpClient(shell::Runtime& runtime, std::shared_ptr<HttpTransport> transport, std::vector<shell::HttpAllow> allow,
             std::size_t buffer_limit = 1 << 20);
  ~HttpClient();

  enum class Redirects { Follow, Manual, Error };
  // Checks the address and the headers; the answer is the request's id.
  shell::Result<std::uint64_t> create(const std::string& window, HttpRequest request, Redirects redirects,
                                      int max_redirects = 20);
  // Answers {status, statusText, headers: [[name, value]...], url} once the head is in.
  void send(std::uint64_t rid, const std::string& window, shell::ResponderPtr responder);
  // Answers {data: base64 text, done: bool}; waits for bytes when none are buffered.
  void read(std::uint64_t rid, const std::string& window, shell::ResponderPtr responder);
  shell::Result<void> cancel(std::uint64_t rid, const std::string& window);
  std::size_t open_requests() const;

  struct Exchange;

 private:
  std::shared_ptr<Exchange> find(std::uint64_t rid, const std::string& window) const;
  void forget(std::uint64_t rid);
  void run(std::shared_ptr<Exchange> exchange);

  shell::Runtime& runtime_;
  std::shared_ptr<HttpTransport> transport_;
  std::vector<shell::HttpAllow> allow_;
  std::size_t buffer_limit_;
  mutable std::mutex mutex_;
  std::map<std::uint64_t, std::shared_ptr<Exchange>> exchanges_;
  std::uint64_t next_ = 1;
};

// "fetch" {method, url, headers: [[name, value]...], data: base64 text or null,
//          redirect?: "follow" | "manual" | "error", maxRedirections?} -> rid
// "fetch_send" {rid}, "fetch_read_body" {rid}, "fetch_cancel" {rid}, "fetch_cancel_body" {rid}.
void register_http_service(shell::Services& services, std::shared_ptr<HttpClient> client);

// The scheme and host of an address, for error texts (never its path or query).
std::string address_origin(std::string_view url);

}  // namespace platform
