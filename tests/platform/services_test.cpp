#include <fstream>

#include "platform/base64.hpp"
#include "services-fixture.hpp"

namespace platform_test {
namespace {

using shell::Json;

class PlatformServicesTest : public ServicesTest {};

TEST_F(PlatformServicesTest, TheOpenerKeepsToItsScopes) {
  start();
  ASSERT_TRUE(call("plugin:opener|open_url", {{"url", "https://linear.app/x"}})->ok());
  EXPECT_FALSE(call("plugin:opener|open_url", {{"url", "file:///etc/passwd"}})->ok());
  EXPECT_FALSE(call("plugin:opener|open_url", {{"url", "javascript:alert(1)"}})->ok());

  auto attachments = inputs.cache_dir / "attachments";
  fs::create_directories(attachments / "sub/deeper");
  std::ofstream(attachments / "my report.pdf") << "%PDF";
  std::ofstream(attachments / "sub/x.pdf") << "%PDF";
  std::ofstream(attachments / "sub/deeper/x.pdf") << "%PDF";
  ASSERT_TRUE(call("plugin:opener|open_path", {{"path", (attachments / "my report.pdf").string()}})->ok());
  // A kept copy sits in its file id's folder; nothing deeper opens.
  ASSERT_TRUE(call("plugin:opener|open_path", {{"path", (attachments / "sub/x.pdf").string()}})->ok());
  EXPECT_FALSE(call("plugin:opener|open_path", {{"path", (attachments / "sub/deeper/x.pdf").string()}})->ok());
  EXPECT_FALSE(call("plugin:opener|open_path", {{"path", (home / "x.pdf").string()}})->ok());
  EXPECT_EQ(opener->opened, (std::vector<std::string>{"https://linear.app/x", "file://" + attachments.string() + "/my%20report.pdf",
                                                       "file://" + attachments.string() + "/sub/x.pdf"}));

  ASSERT_TRUE(call("plugin:opener|reveal_item_in_dir", {{"paths", Json::array({(attachments / "my report.pdf").string()})}})->ok());
  EXPECT_FALSE(call("plugin:opener|reveal_item_in_dir", {{"paths", "/etc/passwd"}})->ok());
  EXPECT_EQ(opener->revealed.size(), 1u);
}

TEST_F(PlatformServicesTest, AppTrayAutostartAndClipboard) {
  bool enabled = false;
  std::string title = "unset";
  inputs.autostart_enable = [&] { enabled = true; return shell::Result<void>(); };
  inputs.autostart_disable = [&] { enabled = false; return shell::Result<void>(); };
  inputs.autostart_is_enabled = [&] { return shell::Result<bool>(enabled); };
  inputs.tray_exists = [](const std::string& id) { return id == "quorbel"; };
  inputs.tray_set_title = [&](const std::string&, const std::string& t) { title = t; return shell::Result<void>(); };
  start();

  EXPECT_EQ(call("plugin:app|name")->value(), "Quorbel");
  EXPECT_EQ(call("plugin:app|version")->value(), "0.5.1");
  EXPECT_EQ(call("plugin:app|identifier")->value(), "com.quorbel.app");

  EXPECT_EQ(call("plugin:autostart|is_enabled")->value(), false);
  ASSERT_TRUE(call("plugin:autostart|enable")->ok());
  EXPECT_EQ(call("plugin:autostart|is_enabled")->value(), true);

  EXPECT_EQ(call("plugin:tray|get_by_id", {{"id", "quorbel"}})->value(), "quorbel");
  EXPECT_EQ(call("plugin:tray|get_by_id", {{"id", "other"}})->value(), nullptr);
  ASSERT_TRUE(call("plugin:tray|set_title", {{"id", "quorbel"}, {"title", "2"}})->ok());
  EXPECT_EQ(title, "2");

  ASSERT_TRUE(call("plugin:clipboard-manager|write_image", {{"png", platform::base64_encode("\x89PNG")}})->ok());
  ASSERT_TRUE(call("plugin:clipboard-manager|write_image",
                   {{"rgba", platform::base64_encode(std::string(8, '\xff'))}, {"width", 2}, {"height", 1}})->ok());
  EXPECT_FALSE(call("plugin:clipboard-manager|write_image",
                    {{"rgba", platform::base64_encode(std::string(7, '\xff'))}, {"width", 2}, {"height", 1}})->ok());
  ASSERT_EQ(clipboard->images.size(), 2u);
  EXPECT_TRUE(clipboard->images[0].png);
}

TEST_F(PlatformServicesTest, EventsAreRelayedToAllOrOneWindow) {
  start();
  ASSERT_TRUE(call("plugin:event|emit", {{"event", "x"}, {"payload", {{"a", 1}}}})->ok());
  ASSERT_TRUE(call("plugin:event|emit_to", {{"target", "toast"}, {"event", "y"}, {"payload", 2}})->ok());
  auto events = app.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_FALSE(events[0].target.has_value());
  EXPECT_EQ(events[1].target, "toast");
  EXPECT_TRUE(call("plugin:event|listen", {{"event", "x"}})->value().is_number());
}

TEST_F(PlatformServicesTest, OnlyCommandsThatPagesUseAreOffered) {
  start();
  for (const char* unused : {"plugin:fs|open", "plugin:fs|write", "plugin:store|autosave", "plugin:window|set_title",
                             "plugin:positioner|move_window_constrained", "plugin:menu|new"}) {
    EXPECT_EQ(services.find(unused), nullptr) << unused;
  }
  for (const char* used : {"plugin:store|load", "plugin:fs|watch", "plugin:dialog|open",
                           "plugin:opener|open_url", "plugin:window|start_dragging", "plugin:path|resolve_directory"}) {
    EXPECT_NE(services.find(used), nullptr) << used;
  }
}

}  // namespace
}  // namespace platform_test
