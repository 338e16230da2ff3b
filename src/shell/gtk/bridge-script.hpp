/*
 * Builds the JavaScript that gives a page its frozen window.__QUORBEL__ object. Calls leave
 * through invoke, which posts a JSON text to the host and parses the text of the reply. Events
 * arrive through __emit, which parses the payload once and hands the same object to each listener
 * in turn. Without the host's message handler the script returns early and the object stays
 * undefined.
 */
#pragma once
// The script every page gets before its own: `window.__QUORBEL__`, the page's end of the bridge.
#include <string>

#include "shell/json.hpp"

namespace shell::gtk {

// Each registration gets its own entry object, so a function registered twice runs twice and each
// returned remover drops just its own entry. __emit walks a copy of the set, so a listener added
// during an event waits for the next one. A quit handler that throws or rejects does not cut short
// the wait for the others.
inline std::string bridge_script(const std::string& label) {
  // The label is ours, but it still goes in as a JSON literal rather than raw text.
  return "(() => {\n"
         "  const label = " + Json(label).dump() + ";\n" + R"JS(
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quorbel;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  const listeners = new Map();
  const quitHandlers = new Set();
  const bridge = {
    label,
    invoke(cmd, args) {
      let message;
      try {
        message = JSON.stringify({ cmd: String(cmd), args: args === undefined ? {} : args });
      } catch (error) {
        return Promise.reject(new Error(`invalid args for command \`${cmd}\`: ${error && error.message}`));
      }
      return post(message).then((text) => (text === undefined || text === null ? null : JSON.parse(text)));
    },
    listen(event, fn) {
      let set = listeners.get(event);
      if (!set) listeners.set(event, (set = new Set()));
      const entry = { fn };
      set.add(entry);
      return () => set.delete(entry);
    },
    onQuit(fn) {
      const entry = { fn };
      quitHandlers.add(entry);
      return () => quitHandlers.delete(entry);
    },
    // The app calls this before it quits and waits for the answer.
    __quit() {
      return Promise.allSettled([...quitHandlers].map((entry) => {
        try { return entry.fn(); } catch (error) { return Promise.reject(error); }
      })).then(() => null);
    },
    __emit(event, json) {
      const set = listeners.get(event);
      if (!set || set.size === 0) return;
      let payload;
      try { payload = JSON.parse(json); } catch { return; }
      for (const entry of [...set]) {
        try { entry.fn({ event, payload }); } catch (error) { console.error("[quorbel] listener failed", error); }
      }
    },
  };
  Object.defineProperty(window, "__QUORBEL__", { value: Object.freeze(bridge), configurable: false, writable: false });
})();
)JS";
}

}  // namespace shell::gtk
