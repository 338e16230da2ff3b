#pragma once
// Scripts the host injects at document start, after the bridge object exists.
namespace platform {

// Links that would open a new web view (target "_blank"), and any link clicked with Control
// or Shift held, go to the desktop's default application when their scheme is http, https,
// mailto or tel. A click the page already handled (default prevented) is left alone.
inline constexpr const char* kOpenerPageScript = R"JS((() => {
  const schemes = ["http:", "https:", "mailto:", "tel:"];
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0) return;
    const path = typeof event.composedPath === "function" ? event.composedPath() : [];
    let link = path.find((node) => node instanceof Element && node.closest && node.tagName && node.tagName.toLowerCase() === "a" && node.hasAttribute("href"));
    if (!link && event.target instanceof Element) link = event.target.closest("a[href]");
    if (!link) return;
    const blank = (link.getAttribute("target") || "").toLowerCase() === "_blank";
    if (!blank && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try { url = new URL(link.href, document.baseURI); } catch { return; }
    if (!schemes.includes(url.protocol)) return;
    const bridge = window.__QUORBEL__;
    if (!bridge) return;
    event.preventDefault();
    bridge.invoke("plugin:opener|open_url", { url: url.href }).catch((error) => {
      console.error("[quorbel] open link failed", error);
    });
  });
})();)JS";

}  // namespace platform
