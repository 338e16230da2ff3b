#include <curl/curl.h>

#include <cctype>
#include <mutex>

#include "desktop-parts.hpp"

namespace platform::linux_desktop {

namespace {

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
  explicit CurlTransport(CurlOptions options) : options_(std::move(options)) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  }

  shell::Result<void> perform(const HttpRequest& request, HttpSink& sink) override {
    CURL* curl = curl_easy_init();
    if (!curl) return shell::fail("the HTTP client couldn't start");
    Transfer transfer{sink, {}, false};
    char error[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers) {
      headers = curl_slist_append(headers, (value.empty() ? name + ";" : name + ": " + value).c_str());
    }
    headers = curl_slist_append(headers, "Expect:");
    curl_slist* connect_to = nullptr;
    for (const auto& c : options_.connect_to) connect_to = curl_slist_append(connect_to, c.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options_.connect_timeout_seconds);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, options_.user_agent.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    if (!options_.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options_.ca_file.c_str());
    if (connect_to) curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connect_to);

    if (request.method == "HEAD") {
      curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (request.method == "GET" && request.body.empty()) {
      curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) transfer.send_head();
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    curl_slist_free_all(connect_to);
    if (code == CURLE_OK) return {};
    if (sink.cancelled()) return shell::fail("the request was cancelled");
    return shell::fail(error[0] ? std::string(error) : curl_easy_strerror(code));
  }

  shell::Result<std::string> resolve(const std::string& base, const std::string& location) override {
    CURLU* url = curl_url();
    std::string out;
    bool ok = curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
              curl_url_set(url, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK;
    char* text = nullptr;
    if (ok && curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK) {
      out = text;
      curl_free(text);
    } else {
      ok = false;
    }
    curl_url_cleanup(url);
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
