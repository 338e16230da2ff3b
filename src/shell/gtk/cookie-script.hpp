#pragma once
// document.cookie for the app's pages. WebKit treats a page of a custom scheme as
// cookie-averse: reads give "" and writes are dropped whatever the cookie manager accepts.
// This script gives the page a jar that follows the cookie rules the pages use (name and
// value, Path, Max-Age over Expires, no HttpOnly from script), starts from the cookies the
// host keeps, and hands every change to the host, which keeps it and tells the other pages.
#include <string>

#include "shell/json.hpp"

namespace shell::gtk {

// `stored` is the host's list of cookies: [{name, value, path, expires (ms or null)}].
inline std::string cookie_script(const Json& stored) {
  // The function's text, called with the list as a JSON literal.
  return "(" + std::string(R"JS((stored) => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quorbelCookie;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  const key = (c) => `${c.name}\n${c.path}`;
  let jar = new Map();
  const fill = (list) => { jar = new Map((Array.isArray(list) ? list : []).map((c) => [key(c), c])); };
  fill(stored);
  // Browsers cap a cookie's lifetime at 400 days.
  const longest = 400 * 24 * 3600 * 1000;
  const defaultPath = () => {
    const path = location.pathname;
    const slash = path.lastIndexOf("/");
    return slash <= 0 ? "/" : path.slice(0, slash);
  };
  const pathMatches = (cookiePath, path) =>
    path === cookiePath ||
    (path.startsWith(cookiePath) && (cookiePath.endsWith("/") || path[cookiePath.length] === "/"));
  const parse = (text) => {
    if (/[\x00-\x08\x0a-\x1f\x7f]/.test(text)) return null;
    const [pair, ...attributes] = text.split(";");
    const eq = pair.indexOf("=");
    const name = eq < 0 ? "" : pair.slice(0, eq).trim();
    const value = (eq < 0 ? pair : pair.slice(eq + 1)).trim();
    if (!name && !value) return null;
    const now = Date.now();
    const cookie = { name, value, path: defaultPath(), expires: null };
    let maxAge = null;
    for (const attribute of attributes) {
      const at = attribute.indexOf("=");
      const which = (at < 0 ? attribute : attribute.slice(0, at)).trim().toLowerCase();
      const given = at < 0 ? "" : attribute.slice(at + 1).trim();
      if (which === "max-age" && /^-?\d+$/.test(given)) maxAge = Number(given);
      else if (which === "expires" && !Number.isNaN(Date.parse(given))) cookie.expires = Date.parse(given);
      else if (which === "path" && given.startsWith("/")) cookie.path = given;
      else if (which === "domain" && given && given.replace(/^\./, "").toLowerCase() !== location.hostname) return null;
      else if (which === "httponly") return null;
    }
    if (maxAge !== null) cookie.expires = maxAge <= 0 ? 0 : now + maxAge * 1000;
    if (cookie.expires !== null) cookie.expires = Math.min(Math.floor(cookie.expires), now + longest);
    return cookie;
  };
  const current = () => {
    const now = Date.now();
    for (const [k, c] of jar) if (c.expires !== null && c.expires <= now) jar.delete(k);
    return [...jar.values()];
  };
  Object.defineProperty(Document.prototype, "cookie", {
    configurable: true,
    enumerable: true,
    get() {
      if (this !== document) return "";
      const path = location.pathname;
      // Longer paths first; for equal paths the older cookie first (the sort is stable).
      return current()
        .filter((c) => pathMatches(c.path, path))
        .sort((a, b) => b.path.length - a.path.length)
        .map((c) => (c.name ? `${c.name}=${c.value}` : c.value))
        .join("; ");
    },
    set(text) {
      if (this !== document) return;
      const cookie = parse(String(text));
      if (!cookie) return;
      if (cookie.expires !== null && cookie.expires <= Date.now()) jar.delete(key(cookie));
      else jar.set(key(cookie), cookie);
      post(JSON.stringify(cookie)).catch(() => {});
    },
  });
  // Another page changed a cookie.
  if (window.__QUORBEL__) window.__QUORBEL__.listen("quorbel:cookies", ({ payload }) => fill(payload));
})JS") + ")(" + stored.dump(-1, ' ', false, Json::error_handler_t::replace) + ");";
}

}  // namespace shell::gtk
