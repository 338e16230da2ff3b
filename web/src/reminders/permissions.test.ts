// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { openPrivacySettings, readPermissions, readPermissionStates, requestAccess, sendTestNotification } from "./permissions";

type Call = { command: string; args: Record<string, unknown> };

function fakeNative(answers: Record<string, () => unknown>) {
  const calls: Call[] = [];
  window.__QUORBEL__ = {
    label: "main",
    invoke: async (command, args = {}) => {
      calls.push({ command, args });
      const answer = answers[command];
      if (!answer) throw new Error(`unknown command ${command}`);
      return answer();
    },
    listen: () => () => {},
  };
  return calls;
}

const refuse = () => {
  throw new Error("refused");
};

afterEach(() => {
  delete window.__QUORBEL__;
});

describe("permission operations", () => {
  it.each([
    [{ microphone: "ask", notifications: "denied" }, { microphone: "ask", notifications: "denied" }],
    [{ microphone: "allowed", notifications: "unavailable", extra: 1 }, { microphone: "allowed", notifications: "unavailable" }],
    [{ microphone: "granted", notifications: "ask" }, null],
    [{ notifications: "ask" }, null],
    ["allowed", null],
    [null, null],
  ])("reads %j as %j", (value, expected) => {
    expect(readPermissionStates(value)).toEqual(expected);
  });

  it("answers neutral values outside the window shell", async () => {
    expect(await readPermissions()).toBeNull();
    expect(await requestAccess("notifications")).toBe(false);
    expect(await sendTestNotification()).toBe(false);
    await expect(openPrivacySettings("notifications")).resolves.toBeUndefined();
  });

  it("asks the command of each kind and swallows failures", async () => {
    const calls = fakeNative({
      microphone_allow: () => true,
      reminders_authorize: () => false,
      notify: () => null,
      open_privacy_settings: refuse,
      permissions: () => ({ microphone: "denied", notifications: "allowed" }),
    });
    expect(await requestAccess("microphone")).toBe(true);
    expect(await requestAccess("notifications")).toBe(false);
    expect(await sendTestNotification()).toBe(true);
    await openPrivacySettings("microphone");
    expect(await readPermissions()).toEqual({ microphone: "denied", notifications: "allowed" });
    expect(calls).toEqual([
      { command: "microphone_allow", args: {} },
      { command: "reminders_authorize", args: {} },
      { command: "notify", args: { title: "This is a Quorbel reminder", body: "Yours will look like this." } },
      { command: "open_privacy_settings", args: { pane: "microphone" } },
      { command: "permissions", args: {} },
    ]);

    fakeNative({ notify: refuse, permissions: refuse, reminders_authorize: refuse });
    expect(await sendTestNotification()).toBe(false);
    expect(await readPermissions()).toBeNull();
    expect(await requestAccess("notifications")).toBe(false);
  });
});
