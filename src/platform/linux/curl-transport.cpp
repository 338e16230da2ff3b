/*
 * Carries out single HTTPS exchanges with libcurl, which is loaded with dlopen on first use and
 * called through a table of function pointers. perform() blocks while libcurl calls back into
 * on_header, on_body and on_progress; they share a Transfer on perform()'s stack, which collects
 * the head and passes it to the sink before the first body bytes. Redirects are left to the
 * caller, with resolve() making their targets absolute.
 */
#include <curl/curl.h>
#include <dlfcn.h>

#include <cctype>
#include <type_traits>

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
};

shell::Result<const Curl*> load_curl() {
  void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return shell::fail(std::string("the HTTP library (libcurl) couldn't be loaded: ") + (why ? why : "not found"));
  }
  // Callers get a pointer to this table, so it must outlive the call. The library isn't closed
  // again, since the pointers lead into it.
  static Curl lib;
  bool all = true;
  auto bind = [&](const char* name, auto& slot) {
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, name));
    all = all && slot;
  };
  bind("curl_global_init", lib.global_init);
  bind("curl_easy_init", lib.easy_init);
  bind("curl_easy_setopt", lib.easy_setopt);
  bind("curl_easy_perform", lib.easy_perform);
  bind("curl_easy_cleanup", lib.easy_cleanup);
  bind("curl_easy_strerror", lib.easy_strerror);
  bind("curl_slist_append", lib.slist_append);
  bind("curl_slist_free_all", lib.slist_free_all);
  bind("curl_url", lib.url);
  bind("curl_url_set", lib.url_set);
  bind("curl_url_get", lib.url_get);
  bind("curl_url_cleanup", lib.url_cleanup);
  bind("curl_free", lib.free);
  if (!all) return shell::fail("the HTTP library (libcurl) is too old for this program");
  if (lib.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return shell::fail("the HTTP library (libcurl) couldn't start");
  return static_cast<const Curl*>(&lib);
}

// Loaded once (and initialised before any other thread can use it); a failure stays the answer.
const shell::Result<const Curl*>& curl_library() {
  static const shell::Result<const Curl*> lib = load_curl();
  return lib;
}

struct Transfer {
  HttpSink& sink;
  HttpHead head;
  bool head_sent = false;

  void send_head() {
    // A 1xx answer also ends with a blank line, and its status keeps it from being passed on.
    // head_sent makes repeated calls harmless, so on_body and perform() can call this without
    // asking.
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

// libcurl calls this once per header line, status line and closing blank line included. The data
// has no terminating NUL, and returning any other size aborts the transfer.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) {
    // A new status line: an interim (1xx) answer or the final one starts over.
    t->head = HttpHead{};
    // For "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, which gives 404 and "Not Found".
    // Without a second space the text stays empty.
    auto sp = line.find(' ');
    if (sp != std::string::npos) {
      t->head.status = std::strtol(line.c_str() + sp + 1, nullptr, 10);
      auto sp2 = line.find(' ', sp + 1);
      if (sp2 != std::string::npos) t->head.status_text = trim(line.substr(sp2 + 1));
    }
  } else if (line == "\r\n" || line == "\n") {
    t->send_head();
  } else if (auto colon = line.find(':'); colon != std::string::npos && !t->head_sent) {
    // Splits at the first colon, so values may contain more. Trailers that follow the body are
    // left out, because the head has been sent by then.
    t->head.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
  }
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->send_head();
  // body() may block here, and libcurl then reads nothing more for this transfer. Returning 0 for
  // a block that has bytes makes it abort.
  return t->sink.body(std::string_view(data, size * count)) ? size * count : 0;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // Non-zero aborts. libcurl calls this even while no data moves, so a cancel also ends a stalled
  // transfer.
  return static_cast<Transfer*>(user)->sink.cancelled() ? 1 : 0;
}

class CurlTransport : public HttpTransport {
 public:
  explicit CurlTransport(CurlOptions options) : options_(std::move(options)) {}

  shell::Result<void> perform(const HttpRequest& request, HttpSink& sink) override {
    const auto& loaded = curl_library();
    if (!loaded) return shell::fail(loaded.error());
    const Curl* lib = loaded.value();
    CURL* curl = lib->easy_init();
    if (!curl) return shell::fail("the HTTP client couldn't start");
    Transfer transfer{sink, {}, false};
    char error[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers) {
      // In libcurl's list syntax "Name;" sends a header with no value, while "Name:" would remove
      // it.
      headers = lib->slist_append(headers, (value.empty() ? name + ";" : name + ": " + value).c_str());
    }
    // Turns off libcurl's own Expect: 100-continue, which would make a larger upload wait for the
    // server's go-ahead.
    headers = lib->slist_append(headers, "Expect:");
    curl_slist* connect_to = nullptr;
    for (const auto& c : options_.connect_to) connect_to = lib->slist_append(connect_to, c.c_str());

    lib->easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // easy_setopt is variadic, so plain numbers need the L suffix to arrive as long. Redirects
    // stay off because HttpClient::run() checks each target before it is contacted.
    lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for timeouts, which don't mix with worker threads.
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
      // The size has to be given because the body may contain NUL bytes, where libcurl would
      // otherwise stop. POSTFIELDS doesn't copy, so the body must stay alive until easy_perform
      // returns; it also implies POST, hence the real method name afterwards.
      lib->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      lib->easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
      lib->easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    CURLcode code = lib->easy_perform(curl);
    if (code == CURLE_OK) transfer.send_head();
    // The handle still refers to both lists, so it goes first.
    lib->easy_cleanup(curl);
    lib->slist_free_all(headers);
    lib->slist_free_all(connect_to);
    if (code == CURLE_OK) return {};
    // A stop through on_body or on_progress shows up as a libcurl error; this replaces it with the
    // text HttpClient::run() recognises.
    if (sink.cancelled()) return shell::fail("the request was cancelled");
    return shell::fail(error[0] ? std::string(error) : lib->easy_strerror(code));
  }

  shell::Result<std::string> resolve(const std::string& base, const std::string& location) override {
    const auto& loaded = curl_library();
    if (!loaded) return shell::fail(loaded.error());
    const Curl* lib = loaded.value();
    CURLU* url = lib->url();
    std::string out;
    // Setting a second address on the same handle resolves it against the first: a base path of
    // /a/b with the location c gives /a/c.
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
