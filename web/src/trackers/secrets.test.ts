// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { deleteSecret, devKeyName, getSecret, setSecret } from "./secrets";

afterEach(() => {
  delete window.__QUORBEL__;
  window.localStorage.clear();
  vi.restoreAllMocks();
});

describe("secrets", () => {
  it("in a plain browser keeps the value under quorbel:dev-key:<name>", async () => {
    expect(await getSecret("openai")).toBeNull();
    await setSecret("openai", "sk-1");
    expect(window.localStorage.getItem("quorbel:dev-key:openai")).toBe("sk-1");
    expect(devKeyName("openai")).toBe("quorbel:dev-key:openai");
    expect(await getSecret("openai")).toBe("sk-1");
    await deleteSecret("openai");
    expect(await getSecret("openai")).toBeNull();
  });

  it("a failing storage reads as none and rejects a write", async () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("full");
    });
    expect(await getSecret("grok")).toBeNull();
    await expect(setSecret("grok", "x")).rejects.toThrow("full");
  });

  it("inside the app asks the keyring commands and passes their sentences on", async () => {
    const calls: Array<[string, unknown]> = [];
    window.__QUORBEL__ = {
      label: "main",
      listen: () => () => {},
      invoke: async (command: string, args?: Record<string, unknown>) => {
        calls.push([command, args]);
        if (command === "secret_get") throw new Error("The keyring is locked. Unlock it and try again.");
        return null;
      },
    };
    await setSecret("jira", "v");
    await deleteSecret("jira");
    await expect(getSecret("jira")).rejects.toThrow("The keyring is locked. Unlock it and try again.");
    expect(calls).toEqual([
      ["secret_set", { name: "jira", value: "v" }],
      ["secret_delete", { name: "jira" }],
      ["secret_get", { name: "jira" }],
    ]);
    expect(window.localStorage.length).toBe(0);
  });
});
