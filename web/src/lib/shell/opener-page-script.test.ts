// @vitest-environment jsdom
// The link script the shell injects into every page (kept in src/platform/page-scripts.hpp).
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { beforeAll, beforeEach, describe, expect, it } from "vitest";

const header = readFileSync(resolve(__dirname, "../../../../src/platform/page-scripts.hpp"), "utf8");
const script = header.slice(header.indexOf('R"JS(') + 5, header.indexOf(')JS"'));

const opened: string[] = [];

function click(html: string, init: MouseEventInit = {}) {
  document.body.innerHTML = html;
  const target = document.body.querySelector("[data-click]") ?? document.body.querySelector("a")!;
  const event = new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ...init });
  target.dispatchEvent(event);
  return event;
}

describe("opener page script", () => {
  beforeAll(() => {
    window.__QUORBEL__ = {
      label: "main",
      listen: () => () => {},
      invoke: async (_command: string, args?: Record<string, unknown>) => {
        opened.push(String(args?.url));
        return null;
      },
    };
    new Function(script)();
  });
  beforeEach(() => {
    opened.length = 0;
  });

  it("hands new-window links and modified clicks on web, mail and phone links to the system", () => {
    const cases: [string, MouseEventInit, string | null][] = [
      ['<a href="https://linear.app/x" target="_blank"><span data-click>go</span></a>', {}, "https://linear.app/x"],
      ['<a href="mailto:ann@example.com" target="_BLANK">mail</a>', {}, "mailto:ann@example.com"],
      ['<a href="https://example.com/">plain</a>', { ctrlKey: true }, "https://example.com/"],
      ['<a href="tel:+441234">call</a>', { shiftKey: true }, "tel:+441234"],
      ['<a href="https://example.com/">plain</a>', {}, null],
      ['<a href="javascript:alert(1)" target="_blank">x</a>', {}, null],
      ['<a href="file:///etc/passwd" target="_blank">x</a>', {}, null],
      ['<a href="https://example.com/" target="_blank">x</a>', { button: 1 }, null],
    ];
    for (const [html, init, want] of cases) {
      opened.length = 0;
      const event = click(html, init);
      expect(opened).toEqual(want ? [want] : []);
      expect(event.defaultPrevented).toBe(want !== null);
    }
  });

  it("leaves alone a click the page already handled", () => {
    document.body.innerHTML = '<a href="https://example.com/" target="_blank">x</a>';
    const link = document.querySelector("a")!;
    link.addEventListener("click", (e) => e.preventDefault());
    link.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true }));
    expect(opened).toEqual([]);
  });
});
