/*
 * Registers the calls through which a page queries and controls windows, and passes positioner
 * calls to a shared Positioner. Most window calls go through on_window, which finds the target,
 * runs a small body and answers with its result; get_all_windows and the positioner calls use the
 * responder directly. Frames are reported to pages in physical pixels, computed from logical units
 * and a scale, while set_size hands its numbers on unconverted. Focus changes go the other way, as
 * an event to the window concerned.
 */
#include "window-service.hpp"

#include <cmath>

#include "args.hpp"
#include "positioner.hpp"
#include "shell/app.hpp"
#include "shell/services.hpp"

namespace platform {

using shell::Json;

void emit_focus_changed(shell::App& app, const std::string& label, bool focused) {
  app.emit_to(label, kWindowFocusEvent, Json{{"label", label}, {"focused", focused}});
}

namespace {

// Picks the window a call acts on: the one named by the optional label, otherwise the calling
// window. An unknown name becomes an error, so a successful result never holds a null pointer.
shell::Result<shell::Window*> target(shell::ServiceCall& sc) {
  auto label = args::optional_text(sc.call.args, "label");
  if (!label) return shell::fail(label.error());
  auto name = label.value().value_or(sc.call.window);
  auto* window = sc.app.window(name);
  if (!window) return shell::fail("there is no window " + name);
  return window;
}

// Rounds to the nearest whole pixel, halves away from zero: 333 at scale 1.5 is 499.5 and gives
// 500, and -333 gives -500. Coordinates can be negative, so truncating would shift them unevenly.
long physical(double logical, double scale) { return std::lround(logical * scale); }

// Position and size are both scaled by this monitor's own factor: a 1280 by 720 frame at x 1280
// with scale 1.5 is reported as 1920 by 1080 at x 1920.
Json monitor_json(const shell::Monitor& m) {
  return Json{{"name", m.name},
              {"position", {{"x", physical(m.frame.x, m.scale)}, {"y", physical(m.frame.y, m.scale)}}},
              {"size", {{"width", physical(m.frame.width, m.scale)}, {"height", physical(m.frame.height, m.scale)}}},
              {"scaleFactor", m.scale}};
}

// Wraps a body that needs the target window.
template <class F>
shell::ServiceHandler on_window(F body) {
  // The handler sends the reply for both outcomes, so a body only returns its result and must not
  // use the responder itself. The body is copied into the handler, which outlives this call.
  return [body](shell::ServiceCall sc) {
    auto w = target(sc);
    if (!w) return sc.call.responder->reject(w.error());
    sc.call.responder->answer(body(*w.value(), sc));
  };
}

}  // namespace

void register_window_service(shell::Services& services) {
  using R = shell::Result<Json>;
  services.add("plugin:window|show", on_window([](shell::Window& w, shell::ServiceCall&) -> R {
                 w.show();
                 return Json(nullptr);
               }));
  services.add("plugin:window|hide", on_window([](shell::Window& w, shell::ServiceCall&) -> R {
                 w.hide();
                 return Json(nullptr);
               }));
  services.add("plugin:window|set_focus", on_window([](shell::Window& w, shell::ServiceCall&) -> R {
                 w.set_focus();
                 return Json(nullptr);
               }));
  services.add("plugin:window|is_visible",
               on_window([](shell::Window& w, shell::ServiceCall&) -> R { return Json(w.is_visible()); }));
  services.add("plugin:window|is_focused",
               on_window([](shell::Window& w, shell::ServiceCall&) -> R { return Json(w.is_focused()); }));
  services.add("plugin:window|scale_factor",
               on_window([](shell::Window& w, shell::ServiceCall&) -> R { return Json(w.scale_factor()); }));
  services.add("plugin:window|title", on_window([](shell::Window& w, shell::ServiceCall&) -> R { return Json(w.title()); }));
  services.add("plugin:window|inner_size", on_window([](shell::Window& w, shell::ServiceCall&) -> R {
                 auto r = w.inner_frame();
                 auto s = w.scale_factor();
                 return Json{{"width", physical(r.width, s)}, {"height", physical(r.height, s)}};
               }));
  services.add("plugin:window|outer_position", on_window([](shell::Window& w, shell::ServiceCall&) -> R {
                 auto r = w.outer_frame();
                 auto s = w.scale_factor();
                 return Json{{"x", physical(r.x, s)}, {"y", physical(r.y, s)}};
               }));
  services.add("plugin:window|current_monitor", on_window([](shell::Window& w, shell::ServiceCall&) -> R {
                 auto m = w.current_monitor();
                 // Having no current monitor is a normal answer, null, and not an error.
                 return m ? monitor_json(*m) : Json(nullptr);
               }));
  services.add("plugin:window|set_size", on_window([](shell::Window& w, shell::ServiceCall& sc) -> R {
                 auto width = args::number(sc.call.args, "width");
                 auto height = args::number(sc.call.args, "height");
                 if (!width) return shell::fail(width.error());
                 if (!height) return shell::fail(height.error());
                 // Stated as a negated positive test so that NaN, which fails every comparison, is
                 // refused too. Infinity passes the greater-than tests and is caught by isfinite.
                 if (!(width.value() > 0 && height.value() > 0 && std::isfinite(width.value()) &&
                       std::isfinite(height.value()))) {
                   return shell::fail("a window size must be positive");
                 }
                 // Handed on without scaling, whereas inner_size multiplies by the scale factor: a
                 // logical width of 400 at scale 2 is reported there as 800.
                 w.set_size(width.value(), height.value());
                 return Json(nullptr);
               }));
  services.add("plugin:window|set_always_on_top", on_window([](shell::Window& w, shell::ServiceCall& sc) -> R {
                 // The value is not coerced: a missing one, a number or the text "true" is
                 // refused, and the window stays as it was.
                 const auto* v = args::find(sc.call.args, "value");
                 if (!v || !v->is_boolean()) return shell::fail("value must be true or false");
                 w.set_always_on_top(v->get<bool>());
                 return Json(nullptr);
               }));
  services.add("plugin:window|start_dragging", on_window([](shell::Window& w, shell::ServiceCall&) -> R {
                 w.start_dragging();
                 return Json(nullptr);
               }));
  services.add("plugin:window|set_theme", on_window([](shell::Window& w, shell::ServiceCall& sc) -> R {
                 auto theme = args::optional_text(sc.call.args, "theme");
                 if (!theme) return shell::fail(theme.error());
                 // An absent theme and an empty text both end up empty here and select the system
                 // theme. The match is exact, so "Dark" is refused.
                 auto t = theme.value().value_or("");
                 if (t == "light") w.set_theme(shell::Theme::Light);
                 else if (t == "dark") w.set_theme(shell::Theme::Dark);
                 else if (t.empty()) w.set_theme(shell::Theme::System);
                 else return shell::fail("theme must be \"light\", \"dark\" or null");
                 return Json(nullptr);
               }));
  // Concerns no single window, so it is registered without on_window and needs no valid target.
  services.add("plugin:window|get_all_windows", [](shell::ServiceCall sc) {
    Json labels = Json::array();
    for (auto* w : sc.app.windows()) labels.push_back(w->label());
    sc.call.responder->resolve(std::move(labels));
  });
}

// Both handlers capture the same Positioner, which keeps it alive as long as they exist and lets
// the rectangle stored by one reach the object that the other asks to move a window.
void register_positioner_service(shell::Services& services, std::shared_ptr<Positioner> positioner) {
  services.add("plugin:positioner|move_window", [positioner](shell::ServiceCall sc) {
    auto position = args::text(sc.call.args, "position");
    if (!position) return sc.call.responder->reject(position.error());
    auto w = target(sc);
    if (!w) return sc.call.responder->reject(w.error());
    auto moved = positioner->move(sc.app, *w.value(), position.value());
    if (!moved) return sc.call.responder->reject(moved.error());
    sc.call.responder->resolve(nullptr);
  });
  services.add("plugin:positioner|set_tray_icon_state", [positioner](shell::ServiceCall sc) {
    const auto* pos = args::find(sc.call.args, "position");
    const auto* size = args::find(sc.call.args, "size");
    // Both containers must be present before their numbers are read, since the pointers are
    // dereferenced just below.
    if (!pos || !size) return sc.call.responder->reject("position and size are needed");
    auto x = args::number(*pos, "x"), y = args::number(*pos, "y");
    auto width = args::number(*size, "width"), height = args::number(*size, "height");
    if (!x || !y || !width || !height) return sc.call.responder->reject("position {x, y} and size {width, height} must be numbers");
    positioner->set_tray_rect(shell::Rect{x.value(), y.value(), width.value(), height.value()});
    sc.call.responder->resolve(nullptr);
  });
}

}  // namespace platform
