/*
 * Reads the window manager's properties from the root window and ties windows to processes through
 * _NET_WM_PID. Both public methods rely on long_property, which turns a missing property, a wrong
 * type or a vanished window into an empty list, so they answer 0 or false instead of failing.
 */
#include "front-app-x11.hpp"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace platform {

namespace {

// GDK's own connection, so its error trap covers windows that vanish under us.
Display* x_display() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return nullptr;
  return GDK_DISPLAY_XDISPLAY(display);
}

std::vector<unsigned long> long_property(Display* d, Window w, const char* name, Atom type) {
  std::vector<unsigned long> out;
  // Looks the atom up without creating it: a name nobody has interned can't be a property of any
  // window.
  Atom property = XInternAtom(d, name, True);
  if (property == None) return out;
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The window may be destroyed between being listed and being read; untrapped, the resulting X
  // error would end the process.
  gdk_x11_display_error_trap_push(gdk_display_get_default());
  int status = XGetWindowProperty(d, w, property, 0, 4096, False, type, &actual_type, &format, &count, &after, &data);
  gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
  if (status == Success && data && format == 32 && actual_type == type) {
    auto* values = reinterpret_cast<unsigned long*>(data);  // format 32 arrives as longs
    out.assign(values, values + count);
  }
  if (data) XFree(data);
  return out;
}

// Returns 0 for a window that doesn't state its process.
std::uint32_t pid_of(Display* d, Window w) {
  auto pid = long_property(d, w, "_NET_WM_PID", XA_CARDINAL);
  return pid.empty() ? 0 : static_cast<std::uint32_t>(pid[0]);
}

}  // namespace

std::uint32_t X11FrontApp::frontmost_pid() {
  Display* d = x_display();
  if (!d) return 0;
  auto active = long_property(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  if (active.empty() || active[0] == None) return 0;
  return pid_of(d, static_cast<Window>(active[0]));
}

bool X11FrontApp::activate(std::uint32_t pid) {
  Display* d = x_display();
  if (!d || pid == 0) return false;
  Window root = DefaultRootWindow(d);
  // Bottom-to-top stacking order: the last match is the window the user saw last.
  auto clients = long_property(d, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
  if (clients.empty()) clients = long_property(d, root, "_NET_CLIENT_LIST", XA_WINDOW);
  Window target = None;
  for (auto w : clients) {
    // No early exit: with windows A (pid 7), B (pid 9), C (pid 7), asking for 7 picks C.
    if (pid_of(d, static_cast<Window>(w)) == pid) target = static_cast<Window>(w);
  }
  if (target == None) return false;

  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // from a pager: the user asked for it, so no focus-stealing guard
  event.xclient.data.l[1] = CurrentTime;
  event.xclient.data.l[2] = 0;
  gdk_x11_display_error_trap_push(gdk_display_get_default());
  XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(d);
  gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
  // True means the request was sent; the window manager decides whether focus moves.
  return true;
}

}  // namespace platform
