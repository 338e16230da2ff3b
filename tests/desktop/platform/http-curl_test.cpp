// The curl transport against a local HTTPS fake (tests/e2e/fakes/https-server.py) with a CA
// made for the test run; the fake's host name is mapped to 127.0.0.1 by curl's connect-to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "desktop/support.hpp"
#include "fakes/fake-app.hpp"
#include "fakes/recording-responder.hpp"
#include "platform/base64.hpp"
#include "platform/http-client.hpp"
#include "platform/linux/desktop-parts.hpp"

namespace {

namespace fs = std::filesystem;
using shell::Json;

// One fake server serves the whole suite, while every test gets its own FakeApp and HttpClient.
// The server is given dir, and the client reads ca.pem from that same folder, so the server must
// be up before SetUp builds a client.
class HttpsFake : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = fs::temp_directory_path() / ("quorbel-https-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string line;
    // start hands back the first line the fake prints, which carries the port it listens on.
    ASSERT_TRUE(server.start({"/usr/bin/python3", desktop_test::e2e_fake("https-server.py").string(), "--dir",
                              dir.string(), "--lifetime", "120"},
                             &line, true))
        << "the fake did not start";
    // A line such as "port 8443" sets port to 8443. Any other shape fails the suite here instead
    // of in each request.
    ASSERT_EQ(std::sscanf(line.c_str(), "port %d", &port), 1) << line;
  }
  static void TearDownTestSuite() {
    server.stop();
    fs::remove_all(dir);
  }

  void SetUp() override {
    platform::linux_desktop::CurlOptions options;
    options.ca_file = (dir / "ca.pem").string();
    options.connect_to = {"api.quorbel.test:443:127.0.0.1:" + std::to_string(port)};
    options.connect_timeout_seconds = 5;
    client = std::make_shared<platform::HttpClient>(app.runtime(), platform::linux_desktop::make_curl_transport(options),
                                                    std::vector<shell::HttpAllow>{{"api.quorbel.test", false, "/*"}},
                                                    64 * 1024);
  }
  // Drained while app and client still exist, because the fixture's members are destroyed after
  // TearDown.
  void TearDown() override { app.runtime().drain(); }

  // The id returned here is what send, read and cancel take, together with the same "main" the
  // request was created for.
  std::uint64_t start(const std::string& path, const std::string& method = "GET", const std::string& body = "",
                      platform::HttpHeaders headers = {}) {
    auto rid = client->create("main", {method, "https://api.quorbel.test" + path, std::move(headers), body},
                              platform::HttpClient::Redirects::Follow);
    EXPECT_TRUE(rid) << rid.error();
    return rid.value();
  }
  // Answers the response head, such as its status. The body is fetched afterwards with read_all.
  Json send(std::uint64_t rid) {
    auto r = std::make_shared<fakes::RecordingResponder>();
    client->send(rid, "main", r);
    EXPECT_TRUE(r->wait(std::chrono::seconds(10)));
    EXPECT_TRUE(r->ok()) << r->error();
    return r->value();
  }
  // Reads until the end; answers the body.
  std::string read_all(std::uint64_t rid, int* reads = nullptr) {
    std::string body;
    // The bound ends the loop if "done" never comes.
    for (int i = 0; i < 100000; ++i) {
      auto r = std::make_shared<fakes::RecordingResponder>();
      client->read(rid, "main", r);
      EXPECT_TRUE(r->wait(std::chrono::seconds(10)));
      if (!r->ok()) {
        ADD_FAILURE() << r->error();
        break;
      }
      if (r->value()["done"] == true) break;
      // Each answer is JSON, which can't carry arbitrary bytes in a string, so the pieces arrive
      // as base64 and are decoded before they are joined.
      body += platform::base64_decode(r->value()["data"].get<std::string>()).value();
      // Counts reads that brought data, since the "done" answer leaves the loop first.
      if (reads) ++*reads;
    }
    return body;
  }

  static inline fs::path dir;
  static inline desktop_test::Child server;
  static inline int port = 0;
  fakes::FakeApp app;
  std::shared_ptr<platform::HttpClient> client;
};

TEST_F(HttpsFake, AStreamArrivesPieceByPiece) {
  auto rid = start("/stream?n=5&delay=30");
  auto head = send(rid);
  EXPECT_EQ(head["status"], 200);
  int reads = 0;
  EXPECT_EQ(read_all(rid, &reads), "chunk 0\nchunk 1\nchunk 2\nchunk 3\nchunk 4\n");
  EXPECT_GT(reads, 1) << "the body came in more than one read";
}

TEST_F(HttpsFake, ABodyAndHeadersGoOutAsGiven) {
  auto rid = start("/echo", "POST", "{\"model\":\"x\"}", {{"content-type", "application/json"}, {"x-api-key", "k"}});
  EXPECT_EQ(send(rid)["status"], 200);
  auto echo = Json::parse(read_all(rid));
  EXPECT_EQ(echo["method"], "POST");
  EXPECT_EQ(echo["body"], "{\"model\":\"x\"}");
  EXPECT_EQ(echo["headers"]["x-api-key"], "k");
  // libcurl can add "Expect: 100-continue" to a POST by itself. The echo lists what the server
  // received, so this shows that no such header went out.
  EXPECT_FALSE(echo["headers"].contains("expect"));
}

TEST_F(HttpsFake, ALargeBodyIsComplete) {
  auto rid = start("/big?size=3000000");
  send(rid);
  // A piece lost or repeated along the way would change the total.
  EXPECT_EQ(read_all(rid).size(), 3000000u);
}

TEST_F(HttpsFake, CancellingAStreamStopsItPromptly) {
  auto rid = start("/slow");
  send(rid);
  auto first = std::make_shared<fakes::RecordingResponder>();
  client->read(rid, "main", first);
  // One answered read proves the stream is under way before it is cancelled.
  ASSERT_TRUE(first->wait());
  // The measured time covers both cancel and drain.
  auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(client->cancel(rid, "main"));
  app.runtime().drain();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  EXPECT_EQ(client->open_requests(), 0u);
}

// The client's list names just api.quorbel.test, so following the redirect must end in an error
// that names the refused host.
TEST_F(HttpsFake, ARedirectToAnUnlistedHostIsRefused) {
  auto rid = start("/redirect?to=https://elsewhere.test/");
  auto r = std::make_shared<fakes::RecordingResponder>();
  client->send(rid, "main", r);
  ASSERT_TRUE(r->wait(std::chrono::seconds(10)));
  EXPECT_FALSE(r->ok());
  EXPECT_NE(r->error().find("elsewhere.test"), std::string::npos) << r->error();
}

TEST_F(HttpsFake, AnUntrustedCertificateFails) {
  platform::linux_desktop::CurlOptions options;
  // connect_to stays the same, so the request still reaches the fake, and the missing ca_file is
  // what makes the connection fail.
  options.connect_to = {"api.quorbel.test:443:127.0.0.1:" + std::to_string(port)};  // system CAs only
  auto owner = std::make_shared<platform::HttpClient>(app.runtime(), platform::linux_desktop::make_curl_transport(options),
                                                     std::vector<shell::HttpAllow>{{"api.quorbel.test", false, "/*"}});
  auto& strict = *owner;
  auto rid = strict.create("main", {"GET", "https://api.quorbel.test/stream", {}, ""}, platform::HttpClient::Redirects::Follow);
  auto r = std::make_shared<fakes::RecordingResponder>();
  strict.send(rid.value(), "main", r);
  ASSERT_TRUE(r->wait(std::chrono::seconds(10)));
  EXPECT_FALSE(r->ok());
  // owner is local and goes away before TearDown runs, so the runtime is drained here first.
  app.runtime().drain();
}

}  // namespace
