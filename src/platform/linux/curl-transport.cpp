#include <curl/curl.h>
#include <dlfcn.h>

#include <cctype>
#include <mutex>

#include "desktop-parts.hpp"

namespace platform::linux_desktop {

namespace {

// libcurl and its TLS stack cost several megabytes and start-up time in every run, while most
// runs never make a request: the library is loaded on the first one.
struct Curl {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
  decltype(&curl_url) url = nullptr;
  decltype(&curl_url_set) url_set = nullptr;
  decltype(&curl_url_get) url_get = nullptr;
  decltype(&curl_url_cleanup) url_cleanup = nullptr;
  decltype(&curl_free) free = nullptr;
  std::string error;
};

template <typename F>
bool bind(void* handle, const char* name, F& slot) {
  slot = reinterpret_cast<F>(dlsym(handle, name));
  return slot != nullptr;
}

// Null when the library or one of its functions can't be had; the reason is in `error`.
const Curl* curl_library(std::string& error) {
  static Curl lib;
  static bool ready = false;
  static std::once_flag once;
  std::call_once(once, [] {
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      lib.error = std::string("the HTTP library (libcurl) couldn't be loaded: ") + (why ? why : "not found");
      return;
    }
    bool all = bind(handle, "curl_global_init", lib.global_init) && bind(handle, "curl_easy_init", lib.easy_init) &&
               bind(handle, "curl_easy_setopt", lib.easy_setopt) &&
               bind(handle, "curl_easy_perform", lib.easy_perform) &&
               bind(handle, "curl_easy_cleanup", lib.easy_cleanup) &&
               bind(handle, "curl_easy_strerror", lib.easy_strerror) &&
               bind(handle, "curl_slist_append", lib.slist_append) &&
               bind(handle, "curl_slist_free_all", lib.slist_free_all) && bind(handle, "curl_url", lib.url) &&
               bind(handle, "curl_url_set", lib.url_set) && bind(handle, "curl_url_get", lib.url_get) &&
               bind(handle, "curl_url_cleanup", lib.url_cleanup) && bind(handle, "curl_free", lib.free);
    if (!all) {
      lib.error = "the HTTP library (libcurl) is too old for this program";
      return;
    }
    // Once, before any other thread can use the library.
    if (lib.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      lib.error = "the HTTP library (libcurl) couldn't start";
      return;
    }
    ready = true;
  });
  if (!ready) error = lib.error;
  return ready ? &lib : nullptr;
}

struct Transfer {
  HttpSink& sink;
  HttpHead head;
  bool head_sent = false;

  void send_head() {
    if (head_sent || head.status < 200) return;
    head_sent = true;
    sink.head(head);
  }
};

std::string trim(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) {
    // A new status line: an interim (1xx) answer or the final one starts over.
    t->head = HttpHead{};
    auto sp = line.find(' ');
    if (sp != std::string::npos) {
      t->head.status = std::strtol(line.c_str() + sp + 1, nullptr, 10);
      auto sp2 = line.find(' ', sp + 1);
      if (sp2 != std::string::npos) t->head.status_text = trim(line.substr(sp2 + 1));
    }
  } else if (line == "\r\n" || line == "\n") {
    t->send_head();
  } else if (auto colon = line.find(':'); colon != std::string::npos && !t->head_sent) {
    t->head.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
  }
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->send_head();
  return t->sink.body(std::string_view(data, size * count)) ? size * count : 0;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->sink.cancelled() ? 1 : 0;
}

class CurlTransport : public HttpTransport {
 public:
  explicit CurlTransport(CurlOptions options) : options_(std::move(options)) {}

  shell::Result<void> perform(const HttpRequest& request, HttpSink& sink) override {
    std::string unavailable;
    const Curl* lib = curl_library(unavailable);
    if (!lib) return shell::fail(unavailable);
    CURL* curl = lib->easy_init();
    if (!curl) return shell::fail("the HTTP client couldn't start");
    Transfer transfer{sink, {}, false};
    char error[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers) {
      headers = lib->slist_append(headers, (value.empty() ? name + ";" : name + ": " + value).c_str());
    }
    headers = lib->slist_append(headers, "Expect:");
    curl_slist* connect_to = nullptr;
    for (const auto& c : options_.connect_to) connect_to = lib->slist_append(connect_to, c.c_str());

    lib->easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options_.connect_timeout_seconds);
    lib->easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    lib->easy_setopt(curl, CURLOPT_USERAGENT, options_.user_agent.c_str());
    lib->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    lib->easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    lib->easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    lib->easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    lib->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    lib->easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    if (!options_.ca_file.empty()) lib->easy_setopt(curl, CURLOPT_CAINFO, options_.ca_file.c_str());
    if (connect_to) lib->easy_setopt(curl, CURLOPT_CONNECT_TO, connect_to);

    if (request.method == "HEAD") {
      lib->easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (request.method == "GET" && request.body.empty()) {
      lib->easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
      lib->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      lib->easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
      lib->easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    CURLcode code = lib->easy_perform(curl);
    if (code == CURLE_OK) transfer.send_head();
    lib->easy_cleanup(curl);
    lib->slist_free_all(headers);
    lib->slist_free_all(connect_to);
    if (code == CURLE_OK) return {};
    if (sink.cancelled()) return shell::fail("the request was cancelled");
    return shell::fail(error[0] ? std::string(error) : lib->easy_strerror(code));
  }

  shell::Result<std::string> resolve(const std::string& base, const std::string& location) override {
    std::string unavailable;
    const Curl* lib = curl_library(unavailable);
    if (!lib) return shell::fail(unavailable);
    CURLU* url = lib->url();
    std::string out;
    bool ok = lib->url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
              lib->url_set(url, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK;
    char* text = nullptr;
    if (ok && lib->url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK) {
      out = text;
      lib->free(text);
    } else {
      ok = false;
    }
    lib->url_cleanup(url);
    if (!ok) return shell::fail("the server redirected to an address that isn't valid");
    return out;
  }

 private:
  CurlOptions options_;
};

}  // namespace

std::shared_ptr<HttpTransport> make_curl_transport(CurlOptions options) {
  return std::make_shared<CurlTransport>(std::move(options));
}

}  // namespace platform::linux_desktop
