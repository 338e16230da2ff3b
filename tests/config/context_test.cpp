/*
 * Pins what config::generated_context produces: identity, windows, packaging, updater settings,
 * command grants and scopes. Each test builds its own context, so none depends on another or on
 * their order. ASSERT ends a test where a wrong size would make the following lookups meaningless,
 * while EXPECT lets the remaining checks report as well. Most values are written out literally, so
 * a deliberate configuration change needs the same change here.
 */
#include "config/context.hpp"

#include <gtest/gtest.h>

#include <set>

#include "build-settings.hpp"

namespace {

using config::Context;

// Joins each grant's window labels with commas in their stored order and wants an exact match, so
// "main,popover" does not find the grant for "main,popover,toast". The result refers into c, which
// must outlive it.
const config::Grant& grant_for(const Context& c, const std::string& window_set) {
  for (const auto& g : c.grants) {
    std::string joined;
    for (const auto& w : g.windows) joined += (joined.empty() ? "" : ",") + w;
    if (joined == window_set) return g;
  }
  // GoogleTest reports the exception as a failure of the calling test, with the missing window set
  // in its message.
  throw std::runtime_error("no grant for " + window_set);
}

TEST(Context, Identity) {
  auto c = config::generated_context({});
  EXPECT_EQ(c.identity.product_name, "Quorbel");
  EXPECT_EQ(c.identity.version, "0.5.1");
  EXPECT_EQ(c.identity.identifier, "com.quorbel.app");
  EXPECT_EQ(c.package.name, "quorbel");
  // The version is held in both the identity and the package, so a version change has to reach
  // both.
  EXPECT_EQ(c.package.version, "0.5.1");
  EXPECT_FALSE(c.package.authors.empty());
  EXPECT_FALSE(c.package.description.empty());
}

TEST(Context, MainWindowOpensCentredAndHasAMinimumSize) {
  auto c = config::generated_context({});
  // Only two windows are configured; the toast window is not among them.
  ASSERT_EQ(c.windows.size(), 2u);
  EXPECT_EQ(c.windows[0].label, "main");
  const auto& w = *c.window("main");
  EXPECT_EQ(w.page, "index.html");
  EXPECT_EQ(w.title, "Quorbel");
  EXPECT_EQ(w.width, 708);
  EXPECT_EQ(w.height, 720);
  EXPECT_EQ(w.min_width, 360);
  EXPECT_EQ(w.min_height, 320);
  EXPECT_TRUE(w.centred);
  EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable);
  EXPECT_TRUE(w.visible);
  EXPECT_TRUE(w.focus);
  EXPECT_TRUE(w.decorations);
  EXPECT_TRUE(w.title_bar_overlay);
  EXPECT_TRUE(w.hidden_title);
  EXPECT_TRUE(w.transparent);
  EXPECT_TRUE(w.shadow);
  EXPECT_FALSE(w.always_on_top);
  EXPECT_FALSE(w.skip_taskbar);
  EXPECT_FALSE(w.all_workspaces);
  EXPECT_TRUE(w.drag_drop);
  EXPECT_EQ(w.theme, shell::Theme::Dark);

  // Exactly one effect, and it belongs to the main window: the popover is transparent too but has
  // none.
  ASSERT_EQ(c.window_effects.size(), 1u);
  const auto& e = c.window_effects[0];
  EXPECT_EQ(e.window, "main");
  EXPECT_EQ(e.materials, std::vector<std::string>{"sidebar"});
  EXPECT_EQ(e.state, "active");
  EXPECT_FALSE(e.interactive);
  // Radius and tint must be unset, which is different from being set to zero.
  EXPECT_FALSE(e.radius.has_value());
  EXPECT_FALSE(e.tint.has_value());
}

// The popover differs from the main window in more than size: it starts hidden and without focus,
// has no decorations, floats above other windows, stays out of the taskbar and follows the system
// theme.
TEST(Context, PopoverExistsHiddenAndUnfocused) {
  auto c = config::generated_context({});
  EXPECT_EQ(c.windows[1].label, "popover");
  const auto& w = *c.window("popover");
  EXPECT_EQ(w.page, "popover.html");
  EXPECT_EQ(w.title, "Quorbel Quick Add");
  EXPECT_EQ(w.width, 340);
  EXPECT_EQ(w.height, 460);
  // No minimum is set at all, and the window is not resizable.
  EXPECT_FALSE(w.min_width.has_value());
  EXPECT_FALSE(w.min_height.has_value());
  EXPECT_FALSE(w.centred);
  EXPECT_FALSE(w.resizable);
  EXPECT_TRUE(w.maximizable && w.minimizable && w.closable);
  EXPECT_FALSE(w.visible);
  EXPECT_FALSE(w.focus);
  EXPECT_FALSE(w.decorations);
  EXPECT_FALSE(w.title_bar_overlay);
  EXPECT_FALSE(w.hidden_title);
  EXPECT_TRUE(w.transparent);
  EXPECT_TRUE(w.shadow);
  EXPECT_TRUE(w.always_on_top);
  EXPECT_TRUE(w.skip_taskbar);
  EXPECT_FALSE(w.all_workspaces);
  EXPECT_TRUE(w.drag_drop);
  EXPECT_EQ(w.theme, shell::Theme::System);
  EXPECT_EQ(c.window("toast"), nullptr);  // setup builds that one
}

TEST(Context, BuildPackagingAndUpdater) {
  auto c = config::generated_context({});
  EXPECT_EQ(c.build.dev_server.url, "http://localhost:1420/");
  EXPECT_EQ(c.build.frontend_dist, "../dist");
  // Vector equality checks the order of the icons as well as their names.
  EXPECT_EQ(c.packaging.icons,
            (std::vector<std::string>{"icons/32x32.png", "icons/64x64.png", "icons/128x128.png",
                                      "icons/128x128@2x.png", "icons/icon.icns"}));
  EXPECT_EQ(c.packaging.macos_minimum_system_version, "10.13");
  // The two icons sit symmetrically in the disk image window: the application at 180 from the left
  // edge, the link at 660 - 480 = 180 from the right, both at height 170.
  EXPECT_EQ(c.packaging.disk_image.width, 660);
  EXPECT_EQ(c.packaging.disk_image.height, 400);
  EXPECT_EQ(c.packaging.disk_image.app_position.x, 180);
  EXPECT_EQ(c.packaging.disk_image.app_position.y, 170);
  EXPECT_EQ(c.packaging.disk_image.applications_link_position.x, 480);
  EXPECT_EQ(c.packaging.disk_image.applications_link_position.y, 170);
  EXPECT_EQ(c.packaging.phone_minimum_system_version, "15.0");

  ASSERT_EQ(c.updater.endpoints.size(), 1u);
  // Comparing with the build setting shows that it was passed through; the two checks after it
  // also constrain the setting itself, which must use https and end in the expected path.
  EXPECT_EQ(c.updater.endpoints[0], config::build::update_endpoint);
  EXPECT_TRUE(c.updater.endpoints[0].starts_with("https://"));
  EXPECT_TRUE(c.updater.endpoints[0].ends_with("/updates/latest.json"));
  EXPECT_EQ(c.updater.pubkey, config::build::update_pubkey);
  // Needed beside the alphabet check, which a key with no characters would pass.
  EXPECT_FALSE(c.updater.pubkey.empty());
  // Finding no character outside the Base64 alphabet gives npos. A space or line break inside the
  // key would fail here.
  EXPECT_EQ(c.updater.pubkey.find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
}

TEST(Context, GrantsCountAndShape) {
  auto c = config::generated_context({});
  ASSERT_EQ(c.grants.size(), 2u);
  const auto& every = grant_for(c, "main,popover,toast");
  const auto& desktop = grant_for(c, "main,popover");
  EXPECT_EQ(every.commands.size(), 121u);
  EXPECT_EQ(desktop.commands.size(), 19u);

  // One set serves both grants, so a command listed in each of them fails just like one repeated
  // within a single grant.
  std::set<std::string> seen;
  for (const auto& g : c.grants) {
    for (const auto& command : g.commands) {
      EXPECT_TRUE(command.starts_with("plugin:")) << command;
      EXPECT_NE(command.find('|'), std::string::npos) << command;
      EXPECT_TRUE(seen.insert(command).second) << "twice: " << command;
    }
  }
  std::map<std::string, int> per_service;
  for (const auto& command : every.commands) {
    // The service name lies between the 7 characters of "plugin:" and the bar: in
    // "plugin:menu|new" the bar is at 11, and 11 - 7 = 4 characters give "menu".
    per_service[command.substr(7, command.find('|') - 7)]++;
  }
  // Comparing whole maps also catches a service that was added or dropped. The counts add up to
  // the 121 expected above, so a new command changes both numbers.
  EXPECT_EQ(per_service, (std::map<std::string, int>{{"app", 8},
                                                     {"clipboard-manager", 1},
                                                     {"event", 4},
                                                     {"http", 5},
                                                     {"image", 5},
                                                     {"menu", 22},
                                                     {"opener", 2},
                                                     {"path", 8},
                                                     {"resources", 1},
                                                     {"store", 14},
                                                     {"tray", 12},
                                                     {"webview", 4},
                                                     {"window", 35}}));
  // Spelled out in full and in alphabetical order, because the comparison depends on order. These
  // commands, among them file access and dialogs, are granted to the main window and the popover
  // but not through this grant to the toast window.
  EXPECT_EQ(desktop.commands,
            (std::vector<std::string>{
                "plugin:autostart|disable", "plugin:autostart|enable", "plugin:autostart|is_enabled",
                "plugin:dialog|open", "plugin:dialog|save", "plugin:fs|exists", "plugin:fs|mkdir", "plugin:fs|open",
                "plugin:fs|read_file", "plugin:fs|read_text_file", "plugin:fs|stat", "plugin:fs|watch",
                "plugin:fs|write", "plugin:fs|write_file",
                "plugin:fs|write_text_file", "plugin:opener|open_path", "plugin:positioner|move_window",
                "plugin:positioner|move_window_constrained", "plugin:positioner|set_tray_icon_state"}));
}

TEST(Context, Scopes) {
  auto c = config::generated_context({});
  EXPECT_EQ(c.scopes.fs, (std::vector<std::string>{"$HOME", "$HOME/**"}));
  EXPECT_EQ(c.scopes.opener_urls, (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
  EXPECT_EQ(c.scopes.open_path, std::vector<std::string>{"$APPCACHE/attachments/*"});
  ASSERT_EQ(c.scopes.http.size(), 7u);
  // Counted because the loop alone would still pass if the entry that allows subdomains were gone.
  int subdomain_entries = 0;
  for (const auto& a : c.scopes.http) {
    if (a.any_subdomain) {
      ++subdomain_entries;
      EXPECT_EQ(a.host, config::build::host_atlassian);
      EXPECT_EQ(a.path_pattern, "/rest/api/*");
    } else if (a.host == config::build::host_asana) {
      // This host is held to its API path, while the hosts in the last branch are open on every
      // path.
      EXPECT_EQ(a.path_pattern, "/api/*");
    } else {
      EXPECT_EQ(a.path_pattern, "/*") << a.host;
    }
  }
  EXPECT_EQ(subdomain_entries, 1);
}

TEST(Context, CarriesTheAssetTableItWasGiven) {
  static const unsigned char bytes[] = {1, 2, 3};
  const shell::Asset table[] = {{"/index.html", "text/html", bytes, 3, 10}};
  auto c = config::generated_context(table);
  ASSERT_EQ(c.assets.size(), 1u);
  EXPECT_EQ(c.assets[0].path, "/index.html");
  // Equal addresses show that the context refers to the caller's array and does not copy it, so a
  // table has to live as long as the context using it.
  EXPECT_EQ(c.assets.data(), table);
}

}  // namespace
