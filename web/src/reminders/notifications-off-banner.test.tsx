// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { NotificationsOffBanner } from "./notifications-off-banner";

afterEach(() => {
  cleanup();
  delete window.__QUORBEL__;
});

it("says reminders won't alert and opens the notifications settings", async () => {
  const calls: Array<[string, Record<string, unknown> | undefined]> = [];
  window.__QUORBEL__ = {
    label: "main",
    invoke: async (command, args) => {
      calls.push([command, args]);
      return null;
    },
    listen: () => () => {},
  };
  render(<NotificationsOffBanner />);
  expect(screen.getByRole("status").textContent).toBe("Notifications are off, so your reminders won't alert you.Open Settings");
  fireEvent.click(screen.getByRole("button", { name: "Open Settings" }));
  await Promise.resolve();
  expect(calls).toEqual([["open_privacy_settings", { pane: "notifications" }]]);
});
