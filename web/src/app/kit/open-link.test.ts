// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { openLink } from "./open-link";

afterEach(() => {
  delete window.__QUORBEL__;
  vi.restoreAllMocks();
});

describe("openLink", () => {
  it("hands the address to the shell's opener inside the shell", () => {
    const invoke = vi.fn(async () => null);
    window.__QUORBEL__ = { label: "main", invoke, listen: () => () => {} };
    const open = vi.spyOn(window, "open").mockImplementation(() => null);
    openLink("https://example.com/a");
    expect(invoke).toHaveBeenCalledWith("plugin:opener|open_url", { url: "https://example.com/a" });
    expect(open).not.toHaveBeenCalled();
  });

  it("opens a new tab with no opener and no referrer in a plain browser", () => {
    const open = vi.spyOn(window, "open").mockImplementation(() => null);
    openLink("https://example.com/a");
    expect(open).toHaveBeenCalledWith("https://example.com/a", "_blank", "noopener,noreferrer");
  });
});
