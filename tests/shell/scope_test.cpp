/*
 * Runs the path and address checks against tables that pair an input with its expected verdict,
 * and prints the input when a row fails. The path tests work on a real folder tree, since links,
 * missing files and loops only show their effect on disk; the tree is built before each test and
 * removed after it. The address tests are pure string checks and need no setup. The last test
 * swaps the fixed list for the configured one and derives its addresses from the entries.
 */
#include "shell/scope.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "config/context.hpp"

namespace {

namespace fs = std::filesystem;
using shell::HttpAllow;
namespace scope = shell::scope;

// A temporary tree: <root>/home (the home folder), <root>/outside, and links between them.
class ScopeTree : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quorbel-scope-XXXXXX").string();
    // mkdtemp overwrites the six trailing X characters in place, so it needs the string's own
    // writable buffer, and pattern holds the real folder name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // The temporary folder may itself be reached through a link. Resolving it here lets later
    // tests compare returned paths with home / "..." directly.
    root = fs::canonical(pattern);
    home = root / "home";
    outside = root / "outside";
    fs::create_directories(home / "Documents" / "Quorbel");
    fs::create_directories(outside / "dir");
    // Its name starts with the characters of home, so comparing the paths as plain strings would
    // count root/home2/x.txt as inside root/home.
    fs::create_directories(root / "home2");
    touch(home / "Documents" / "Quorbel" / "quorbel.json");
    touch(outside / "secret.txt");
    fs::create_symlink(outside, home / "link-out");
    fs::create_symlink(outside / "secret.txt", home / "file-link-out");
    // The target is never created. The link can still be made, and writing through it would create
    // the file in outside.
    fs::create_symlink(outside / "not-yet.txt", home / "dangling-out");
    fs::create_symlink(home / "Documents", home / "link-in");
    // Relative targets are looked up from the link's own folder, so these two point at each other
    // and resolving either one never reaches a file.
    fs::create_symlink("loop-b", home / "loop-a");
    fs::create_symlink("loop-a", home / "loop-b");
    fs::create_symlink(home, root / "home-link");

    // This folder lies inside home, so a home file that check_open_path refuses shows that its
    // limit is narrower than that of check_fs_path.
    attachments = home / ".cache" / "com.quorbel.app" / "attachments";
    fs::create_directories(attachments / "sub");
    touch(attachments / "photo.png");
    touch(attachments / "sub" / "nested.png");
    // By its name this is a file directly in attachments; only following the link shows that it
    // leads outside.
    fs::create_symlink(outside / "secret.txt", attachments / "escape.png");
  }
  void TearDown() override { fs::remove_all(root); }

  // The temporary stream closes at the end of the statement, so the one-byte file is complete when
  // this returns.
  static void touch(const fs::path& p) { std::ofstream(p) << "x"; }

  fs::path root, home, outside, attachments;
};

TEST_F(ScopeTree, FileAccessStaysInsideHome) {
  struct Case {
    std::string path;
    bool allowed;
  };
  const Case cases[] = {
      {home.string(), true},
      {home.string() + "/", true},
      {(home / "Documents/Quorbel/quorbel.json").string(), true},
      {(home / "Documents/Quorbel/new.json").string(), true},       // not there yet
      {(home / "new/folder/deep.json").string(), true},            // nor its folders
      {(home / "Documents/./Quorbel//quorbel.json").string(), true},
      {(home / "Documents/../Documents/Quorbel").string(), true},
      {(home / "link-in/Quorbel/quorbel.json").string(), true},    // a link that stays home
      {(home / "nowhere/../Documents").string(), true},
      {(root / "home-link/Documents").string(), true},             // home reached through a link
      {(outside / "secret.txt").string(), false},
      {"/etc/passwd", false},
      {"/", false},
      {(home / "../outside/secret.txt").string(), false},
      {(home / "Documents/../../outside").string(), false},
      {(root / "home2/x.txt").string(), false},                    // shares the name's prefix only
      {(home / "link-out/secret.txt").string(), false},            // folder link out of home
      {(home / "link-out/dir/new.txt").string(), false},           // ... to a file not there yet
      {(home / "file-link-out").string(), false},
      {(home / "dangling-out").string(), false},                   // writing would create outside
      {(home / "link-in/../../outside").string(), false},          // ".." after a link is physical
      {(home / "loop-a").string(), false},
      {"relative/quorbel.json", false},
      {"", false},
      {home.string() + std::string("/a\0b", 4), false},
  };
  for (const auto& c : cases) {
    auto r = scope::check_fs_path(c.path, home);
    EXPECT_EQ(r.ok(), c.allowed) << c.path << (r.ok() ? "" : " -> " + r.error());
  }
}

TEST_F(ScopeTree, FileAccessAnswersTheResolvedPathOrNamesTheRefusedOne) {
  // The answer carries the resolved path, not the one asked for: link-in is replaced by the
  // Documents folder it points to.
  auto ok = scope::check_fs_path((home / "link-in/Quorbel/quorbel.json").string(), home);
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok.value(), home / "Documents/Quorbel/quorbel.json");

  // There is no folder x to step back from, yet x/.. still has to cancel out, which leaves
  // home/y/new.json.
  auto fresh = scope::check_fs_path((home / "x/../y/new.json").string(), home);
  ASSERT_TRUE(fresh.ok());
  EXPECT_EQ(fresh.value(), home / "y/new.json");

  auto refused = scope::check_fs_path("/etc/passwd", home);
  ASSERT_FALSE(refused.ok());
  // The quotes belong to the searched text, so the message must show the refused path in quotes.
  EXPECT_NE(refused.error().find("\"/etc/passwd\""), std::string::npos) << refused.error();
}

TEST_F(ScopeTree, HomeGivenThroughALinkStillConfines) {
  // Here the limit itself is the link. It has to be resolved to root/home before comparing, or
  // Documents would seem to lie outside it.
  fs::path linked_home = root / "home-link";
  EXPECT_TRUE(scope::check_fs_path((home / "Documents").string(), linked_home).ok());
  EXPECT_FALSE(scope::check_fs_path((outside / "secret.txt").string(), linked_home).ok());
  // An empty or relative home gives no usable limit, so even a path inside the real home is
  // refused.
  EXPECT_FALSE(scope::check_fs_path((home / "a").string(), "").ok());
  EXPECT_FALSE(scope::check_fs_path((home / "a").string(), "relative-home").ok());
}

TEST_F(ScopeTree, OpenPathOnlyFilesInsideAttachmentsOrOneFolderDown) {
  struct Case {
    std::string path;
    bool allowed;
  };
  // Depth counts from attachments: photo.png and sub/nested.png pass, while sub/deeper/nested.png
  // is one folder too far. The existing folder sub is refused although a file in its place would
  // fit, and not-yet.pdf passes without existing. Rows with ".." or a link are decided by the
  // place they lead to, so escape.png fails.
  const Case cases[] = {
      {(attachments / "photo.png").string(), true},
      {(attachments / "not-yet.pdf").string(), true},
      {(attachments / "./photo.png").string(), true},
      {(attachments / "sub/nested.png").string(), true},
      {(attachments / "sub/deeper/nested.png").string(), false},
      {(attachments / "sub").string(), false},
      {attachments.string(), false},
      {attachments.string() + "/", false},
      {(attachments / "../photo.png").string(), false},
      {(attachments / "sub/../../x.png").string(), false},
      {(attachments / "escape.png").string(), false},
      {(home / "Documents/Quorbel/quorbel.json").string(), false},
      {(outside / "secret.txt").string(), false},
      {"photo.png", false},
      {"", false},
  };
  for (const auto& c : cases) {
    auto r = scope::check_open_path(c.path, attachments);
    EXPECT_EQ(r.ok(), c.allowed) << c.path << (r.ok() ? "" : " -> " + r.error());
  }
  // With no attachments folder known, even the file accepted in the first row is refused.
  EXPECT_FALSE(scope::check_open_path((attachments / "photo.png").string(), "").ok());
}

TEST(UrlScope, OnlyMailPhoneAndWebAddresses) {
  struct Case {
    const char* url;
    bool allowed;
  };
  // The scheme is compared as a whole and without regard to case, so HTTPS passes and httpsx
  // doesn't. A space or line break refuses the address wherever it stands, including in front.
  const Case cases[] = {
      {"https://example.com/page", true},
      {"http://example.com", true},
      {"HTTPS://Example.com", true},
      {"mailto:ann@example.com", true},
      {"tel:+15551234", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"quorbel://app/index.html", false},
      {"/home/ann/file", false},
      {"", false},
      {" https://example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n", false},
      {"httpsx://example.com", false},
  };
  for (const auto& c : cases) EXPECT_EQ(scope::url_allowed(c.url), c.allowed) << c.url;
}

// Each entry holds a host, whether one label must stand in front of it, and a path pattern ending
// in a star. The list is fixed here so that the table below doesn't depend on the build's
// configuration.
const std::vector<HttpAllow> kList = {
    {"api.anthropic.com", false, "/*"}, {"api.openai.com", false, "/*"},
    {"app.asana.com", false, "/api/*"}, {"atlassian.net", true, "/rest/api/*"},
    {"generativelanguage.googleapis.com", false, "/*"},
};

TEST(HttpScope, AddressTable) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://api.openai.com/v1/chat/completions", true},
      {"https://api.openai.com", true},
      {"https://api.openai.com/", true},
      {"https://api.openai.com?x=1", true},
      {"https://API.OpenAI.com/v1/models", true},
      {"HTTPS://api.openai.com/v1", true},
      {"https://api.openai.com:443/v1", true},
      {"https://api.openai.com/v1/models?q=a%20b#frag", true},
      {"https://generativelanguage.googleapis.com/v1beta/models", true},
      // Asana: only under /api/
      {"https://app.asana.com/api/1.0/tasks", true},
      {"https://app.asana.com/api/", true},
      {"https://app.asana.com/api", false},
      {"https://app.asana.com/apiary", false},
      {"https://app.asana.com/0/home", false},
      {"https://app.asana.com/", false},
      {"https://app.asana.com/api/../admin", false},
      {"https://app.asana.com/api/%2e%2e/admin", false},
      {"https://app.asana.com/api/%2E./admin", false},
      {"https://app.asana.com/api/./tasks", false},
      {"https://app.asana.com/api/..%2fadmin", false},
      {"https://app.asana.com/api/x%5c..", false},
      {"https://app.asana.com/api/x%", false},
      // Atlassian: exactly one site label in front of the cloud domain
      {"https://acme.atlassian.net/rest/api/3/search", true},
      {"https://ACME-2.atlassian.net/rest/api/3/myself", true},
      {"https://atlassian.net/rest/api/3/search", false},
      {"https://a.b.atlassian.net/rest/api/3/search", false},
      {"https://.atlassian.net/rest/api/3", false},
      {"https://-acme.atlassian.net/rest/api/3", false},
      {"https://evilatlassian.net/rest/api/3", false},
      {"https://acme.atlassian.net/wiki/spaces", false},
      {"https://acme.atlassian.net.evil.com/rest/api/3", false},
      // Look-alike hosts and other tricks
      {"http://api.openai.com/v1", false},
      {"ftp://api.openai.com/v1", false},
      {"https://api.openai.com.evil.com/v1", false},
      {"https://evilapi.openai.com/v1", false},
      {"https://x.api.openai.com/v1", false},
      {"https://x@api.openai.com/v1", false},
      {"https://api.openai.com@evil.com/v1", false},
      {"https://api.openai.com:@evil.com/v1", false},
      {"https://api.openai.com:8443/v1", false},
      {"https://api.openai.com:/v1", false},
      {"https://api.openai.com%2eevil.com/v1", false},
      {"https://api%2eopenai.com/v1", false},
      {"https://api.openai.com\\@evil.com/v1", false},
      {"https://evil.com\\api.openai.com/v1", false},
      {"https://api.openai.com/v1\\..\\x", false},
      {"https://api.openai.com./v1", false},
      {"https://[::1]/v1", false},
      {"https://api.openai.com /v1", false},
      {"https://api.open\tai.com/v1", false},
      {"https://api.openai.com/v1\n", false},
      {"https://аpi.openai.com/v1", false},  // Cyrillic a
      {"https:api.openai.com/v1", false},
      {"https:///api.openai.com/v1", false},
      {"//api.openai.com/v1", false},
      {"api.openai.com/v1", false},
      {"https://", false},
      {"", false},
      {"https://example.com/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(scope::http_allowed(c.url, kList), c.allowed) << c.url;
  // An empty list allows nothing, even for a host that kList covers.
  EXPECT_FALSE(scope::http_allowed("https://api.openai.com/v1", {}));
}

TEST(HttpScope, TheBuiltInListUsesTheBuildHosts) {
  auto list = config::http_allow_list();
  for (const auto& allow : list) {
    // An entry with any_subdomain set doesn't match its bare host, so one label is put in front to
    // form an address that should pass.
    std::string host = allow.any_subdomain ? "site." + allow.host : allow.host;
    std::string path = allow.path_pattern.substr(0, allow.path_pattern.size() - 1) + "x";
    EXPECT_TRUE(scope::http_allowed("https://" + host + path, list)) << host << path;
    // Host and path are the ones just accepted, so only the scheme can cause the refusal. The next
    // line changes only the end of the host in the same way.
    EXPECT_FALSE(scope::http_allowed("http://" + host + path, list)) << host << path;
    EXPECT_FALSE(scope::http_allowed("https://" + host + ".evil.com" + path, list)) << host << path;
  }
}

}  // namespace
