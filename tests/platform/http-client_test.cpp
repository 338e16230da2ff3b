/*
 * Tests the HTTP client against a transport that answers from a script, so no network is needed. A
 * request passes through fetch, which checks it and returns an id, then fetch_send, which answers
 * with the head, and then fetch_read_body until it reports done. Most tests use these commands by
 * name; the last two build an HttpClient directly to check its buffer limit and cancelling.
 * Transfers run in the app's runtime beside the test, so the counters are atomic and the tests
 * wait for answers before checking.
 */
#include <atomic>

#include "platform/base64.hpp"
#include "platform/http-client.hpp"
#include "services-fixture.hpp"

namespace platform_test {
namespace {

using shell::Json;

// Answers from a script; counts every exchange so a test can prove nothing went out.
struct ScriptedTransport : platform::HttpTransport {
  struct Reply {
    long status = 200;
    platform::HttpHeaders headers;
    std::vector<std::string> chunks;
  };
  // Must be filled before a request is sent, because perform() reads it without taking the lock.
  std::map<std::string, Reply> replies;  // by URL
  std::atomic<int> performed{0};
  // Counts chunks that the sink accepted, so it shows how far a transfer got.
  std::atomic<int> chunks_sent{0};
  std::mutex mutex;
  std::vector<platform::HttpRequest> seen;

  // The request is recorded before the lookup, so one to an unscripted address is counted too and
  // then fails like an unknown host. The head goes to the sink before any chunk.
  shell::Result<void> perform(const platform::HttpRequest& request, platform::HttpSink& sink) override {
    ++performed;
    {
      std::lock_guard lock(mutex);
      seen.push_back(request);
    }
    auto it = replies.find(request.url);
    if (it == replies.end()) return shell::fail("Could not resolve host");
    sink.head({it->second.status, "Status", it->second.headers});
    for (const auto& c : it->second.chunks) {
      // A false result means that the reader is gone, so the transfer ends with an error and the
      // refused chunk is not counted.
      if (!sink.body(c)) return shell::fail("the request was cancelled");
      ++chunks_sent;
    }
    return {};
  }
  shell::Result<std::string> resolve(const std::string& base, const std::string& location) override {
    if (location.starts_with("https://")) return location;
    return base.substr(0, base.find('/', 8)) + location;
  }
};

class HttpTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    platform::DesktopParts parts;
    // Must be set before start(), which receives the parts and would otherwise not know the
    // scripted transport.
    parts.http = transport;
    start(parts);
  }
  // Starts from a POST without headers or data and lets extra replace any of these. It returns the
  // id that the later commands need.
  std::uint64_t fetch(const std::string& url, Json extra = Json::object()) {
    Json args{{"method", "POST"}, {"url", url}, {"headers", Json::array()}, {"data", nullptr}};
    args.update(extra);
    auto r = call("plugin:http|fetch", args);
    EXPECT_TRUE(r->ok()) << r->error();
    return r->value().get<std::uint64_t>();
  }
  std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
};

TEST_F(HttpTest, AddressesOutsideTheListAreRefusedBeforeAnythingIsSent) {
  // The second address has an allowed host but plain http, and the fourth merely begins with an
  // allowed host name. Scheme and whole host must both match.
  for (const char* url : {"https://evil.test/v1", "http://api.example.test/v1", "https://app.asana.test/projects",
                          "https://api.example.test.evil.test/", "file:///etc/passwd"}) {
    auto r = call("plugin:http|fetch", {{"method", "GET"}, {"url", url}});
    EXPECT_FALSE(r->ok()) << url;
    EXPECT_EQ(r->error().find("/v1"), std::string::npos) << "the path stays out of the message: " << r->error();
  }
  EXPECT_EQ(transport->performed, 0);
}

TEST_F(HttpTest, AResponseStreamsInChunksAndEnds) {
  transport->replies["https://api.example.test/v1/messages"] = {200, {{"content-type", "text/event-stream"}}, {"data: 1\n\n", "data: 2\n\n"}};
  // The Host header is given here to show that it is dropped, while the other header reaches the
  // transport unchanged.
  auto rid = fetch("https://api.example.test/v1/messages",
                   {{"headers", Json::array({Json::array({"x-api-key", "sk-secret"}), Json::array({"Host", "x"})})},
                    {"data", platform::base64_encode("{\"q\":1}")}});
  auto head = call("plugin:http|fetch_send", {{"rid", rid}});
  ASSERT_TRUE(head->ok()) << head->error();
  EXPECT_EQ(head->value()["status"], 200);
  EXPECT_EQ(head->value()["headers"], (Json::array({Json::array({"content-type", "text/event-stream"})})));
  EXPECT_EQ(head->value()["url"], "https://api.example.test/v1/messages");

  std::string body;
  // The limit of ten rounds keeps a missing done from looping for ever. The pieces are joined
  // before comparing, so the test does not depend on how the chunks are split.
  for (int i = 0; i < 10; ++i) {
    auto chunk = call("plugin:http|fetch_read_body", {{"rid", rid}});
    ASSERT_TRUE(chunk->ok()) << chunk->error();
    if (chunk->value()["done"] == true) break;
    body += platform::base64_decode(chunk->value()["data"].get<std::string>()).value();
  }
  EXPECT_EQ(body, "data: 1\n\ndata: 2\n\n");
  ASSERT_EQ(transport->seen.size(), 1u);
  EXPECT_EQ(transport->seen[0].body, "{\"q\":1}");
  EXPECT_EQ(transport->seen[0].headers, (platform::HttpHeaders{{"x-api-key", "sk-secret"}})) << "Host is the client's";
  EXPECT_FALSE(call("plugin:http|fetch_read_body", {{"rid", rid}})->ok()) << "a finished request is gone";
}

TEST_F(HttpTest, HeaderValuesWithLineBreaksAreRefused) {
  // The line break would add a second header line to the request, so fetch refuses it before an id
  // exists.
  auto r = call("plugin:http|fetch",
                {{"method", "GET"}, {"url", "https://api.example.test/"}, {"headers", Json::array({Json::array({"a", "b\r\nInjected: 1"})})}});
  EXPECT_FALSE(r->ok());
}

// The new address is checked against the same list as the first. One exchange was made, the one
// that returned the redirect, and the error names the refused host.
TEST_F(HttpTest, ARedirectOutsideTheListIsNotFollowed) {
  transport->replies["https://api.example.test/a"] = {302, {{"Location", "https://evil.test/steal"}}, {}};
  auto rid = fetch("https://api.example.test/a");
  auto head = call("plugin:http|fetch_send", {{"rid", rid}});
  EXPECT_FALSE(head->ok());
  EXPECT_NE(head->error().find("evil.test"), std::string::npos) << head->error();
  EXPECT_EQ(transport->performed, 1);
}

TEST_F(HttpTest, ARedirectInsideTheListIsFollowedAsGetAfterA303) {
  // The header name is in lower case here and capitalised in the test above, so it must be found
  // in either form. The location is relative and is resolved against the first address.
  transport->replies["https://api.example.test/a"] = {303, {{"location", "/b"}}, {"ignored"}};
  transport->replies["https://api.example.test/b"] = {200, {}, {"done"}};
  auto rid = fetch("https://api.example.test/a", {{"data", platform::base64_encode("body")}});
  auto head = call("plugin:http|fetch_send", {{"rid", rid}});
  ASSERT_TRUE(head->ok()) << head->error();
  EXPECT_EQ(head->value()["url"], "https://api.example.test/b");
  ASSERT_EQ(transport->seen.size(), 2u);
  // After a 303 the POST becomes a GET and its body is dropped, as the status asks.
  EXPECT_EQ(transport->seen[1].method, "GET");
  EXPECT_TRUE(transport->seen[1].body.empty());
}

TEST(HttpClientBuffer, AReaderThatStopsReadingStopsTheDownloadAndCancelEndsIt) {
  fakes::FakeApp app;
  auto transport = std::make_shared<ScriptedTransport>();
  transport->replies["https://api.example.test/big"] = {200, {}, std::vector<std::string>(100, std::string(1000, 'x'))};
  // The last argument limits the buffer to 4000 bytes, about four of the hundred chunks of 1000
  // bytes.
  auto owner = std::make_shared<platform::HttpClient>(app.runtime(), transport, std::vector<shell::HttpAllow>{{"api.example.test", false, "/*"}}, 4000);
  auto& client = *owner;
  auto rid = client.create("main", {"GET", "https://api.example.test/big", {}, ""}, platform::HttpClient::Redirects::Follow);
  ASSERT_TRUE(rid);
  auto head = std::make_shared<fakes::RecordingResponder>();
  client.send(rid.value(), "main", head);
  ASSERT_TRUE(head->wait());
  // Gives the transfer time to run ahead. Without the pause a low count could just mean that it
  // had hardly started.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_LE(transport->chunks_sent, 5) << "the transfer waits while the buffer is full";

  auto read = std::make_shared<fakes::RecordingResponder>();
  client.read(rid.value(), "main", read);
  ASSERT_TRUE(read->wait());
  EXPECT_EQ(read->value()["done"], false);

  ASSERT_TRUE(client.cancel(rid.value(), "main"));
  // The transfer may still be winding down after the cancel, so the runtime is drained before the
  // final counts are read.
  app.runtime().drain();
  EXPECT_LT(transport->chunks_sent, 100);
  EXPECT_EQ(client.open_requests(), 0u);
}

TEST(HttpClientBuffer, ACancelWhileAReadWaitsRejectsTheRead) {
  fakes::FakeApp app;
  // A transport that sends the head, then waits until it is cancelled.
  struct Stalling : ScriptedTransport {
    // Sends no body, so a read has nothing to return, and it leaves the loop when the sink reports
    // the cancel.
    shell::Result<void> perform(const platform::HttpRequest&, platform::HttpSink& sink) override {
      sink.head({200, "OK", {}});
      while (!sink.cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return shell::fail("the request was cancelled");
    }
  };
  auto owner = std::make_shared<platform::HttpClient>(app.runtime(), std::make_shared<Stalling>(), std::vector<shell::HttpAllow>{{"api.example.test", false, "/*"}});
  auto& client = *owner;
  auto rid = client.create("main", {"GET", "https://api.example.test/slow", {}, ""}, platform::HttpClient::Redirects::Follow);
  auto head = std::make_shared<fakes::RecordingResponder>();
  client.send(rid.value(), "main", head);
  ASSERT_TRUE(head->wait());
  auto read = std::make_shared<fakes::RecordingResponder>();
  client.read(rid.value(), "main", read);
  EXPECT_FALSE(read->has_answer()) << "nothing to read yet";
  ASSERT_TRUE(client.cancel(rid.value(), "main"));
  // The cancel must answer the waiting read with an error; otherwise its caller would wait for
  // ever.
  ASSERT_TRUE(read->wait());
  EXPECT_FALSE(read->ok());
  app.runtime().drain();
}

}  // namespace
}  // namespace platform_test
