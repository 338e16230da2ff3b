// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ConnectionsDialog, CONNECTIONS_DESCRIPTION } from "./connections-dialog";
import type { TrackerApp, TrackerState } from "./tracker-types";
import type { TrackerConnection } from "./use-trackers";

const NAMES: Record<TrackerApp, string> = { linear: "Linear", asana: "Asana", jira: "Jira" };

function connection(app: TrackerApp, state: TrackerState, answer: string | null = null): TrackerConnection {
  return {
    app,
    name: NAMES[app],
    state,
    connect: vi.fn(async () => answer),
    disconnect: vi.fn(async () => {}),
    syncNow: vi.fn(),
  };
}

function show(connections: TrackerConnection[], countOf: (app: TrackerApp) => number = () => 0) {
  render(<ConnectionsDialog open onOpenChange={vi.fn()} connections={connections} countOf={countOf} />);
}

function cardOf(app: TrackerApp): HTMLElement {
  return document.querySelector(`[data-slot=connection-card][data-app=${app}]`) as HTMLElement;
}

function type(label: string, text: string, within_: HTMLElement = document.body) {
  fireEvent.change(within(within_).getByLabelText(label), { target: { value: text } });
}

afterEach(cleanup);

describe("ConnectionsDialog", () => {
  it("shows the cards in the order given under the description", () => {
    show([connection("linear", { kind: "off" }), connection("asana", { kind: "off" }), connection("jira", { kind: "off" })]);
    expect(screen.getByText(CONNECTIONS_DESCRIPTION)).toBeTruthy();
    expect([...document.querySelectorAll("[data-slot=connection-card]")].map((c) => c.getAttribute("data-app"))).toEqual([
      "linear",
      "asana",
      "jira",
    ]);
    expect(within(cardOf("asana")).getByPlaceholderText("Paste an Asana access token")).toBeTruthy();
    expect(within(cardOf("linear")).getByText("Not connected")).toBeTruthy();
  });

  it("Jira: refuses a site outside the cloud domain and a blank email, then connects with the token", async () => {
    const jira = connection("jira", { kind: "off" });
    show([jira]);
    const card = cardOf("jira");
    type("Jira API token", "tok ", card);
    type("Jira site", "acme.example.com", card);
    fireEvent.click(within(card).getByRole("button", { name: "Connect Jira" }));
    expect(within(card).getByText("That isn't a Jira Cloud site. It looks like acme.atlassian.net.")).toBeTruthy();
    type("Jira site", "https://ACME.atlassian.net/jira/your-work", card);
    expect(within(card).queryByText(/isn't a Jira Cloud site/)).toBeNull(); // typing clears the message
    fireEvent.click(within(card).getByRole("button", { name: "Connect Jira" }));
    expect(within(card).getByText("Add the email you sign in to Jira with.")).toBeTruthy();
    expect(jira.connect).not.toHaveBeenCalled();
    type("Jira account email", " me@acme.test ", card);
    await act(async () => fireEvent.click(within(card).getByRole("button", { name: "Connect Jira" })));
    expect(jira.connect).toHaveBeenCalledTimes(1);
    expect(JSON.parse((jira.connect as ReturnType<typeof vi.fn>).mock.calls[0][0])).toEqual({
      site: "acme.atlassian.net",
      email: "me@acme.test",
      token: "tok",
    });
    expect((within(card).getByLabelText("Jira API token") as HTMLInputElement).value).toBe("");
    expect((within(card).getByLabelText("Jira site") as HTMLInputElement).value).toBe("https://ACME.atlassian.net/jira/your-work");
  });

  it("a failed connect keeps the typed key and shows the connector's sentence", async () => {
    const asana = connection("asana", { kind: "off" }, "Asana didn't accept that token.");
    show([asana]);
    const card = cardOf("asana");
    const button = within(card).getByRole("button", { name: "Connect Asana" }) as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    type("Asana access token", "bad", card);
    await act(async () => fireEvent.click(button));
    expect(within(card).getByText("Asana didn't accept that token.")).toBeTruthy();
    expect((within(card).getByLabelText("Asana access token") as HTMLInputElement).value).toBe("bad");
  });

  it.each<[string, TrackerState, number, string, boolean]>([
    ["in step, none yet", { kind: "ok", name: "Ann", at: null }, 0, "In step · 0 issues", false],
    ["in step, one", { kind: "ok", name: "Ann", at: null }, 1, "In step · 1 issue", false],
    ["checking", { kind: "syncing", name: "Ann" }, 2, "Checking Linear…", false],
    ["a key error shows the form again", { kind: "error", name: "Ann", message: "Linear didn't accept that key.", key: true }, 0, "Linear didn't accept that key.", true],
    ["a network error does not", { kind: "error", name: "Ann", message: "Couldn't reach Linear. Check your connection.", key: false }, 0, "Couldn't reach Linear. Check your connection.", false],
    ["a refused move stays shown", { kind: "ok", name: "Ann", at: null, pending: 1 }, 3, "1 change not taken by Linear yet", false],
  ])("%s", (_what, state, count, line, form) => {
    const linear = connection("linear", state);
    show([linear], () => count);
    const card = cardOf("linear");
    expect(within(card).getByText("Connected as Ann")).toBeTruthy();
    expect(card.querySelector(".connection-status-text")?.textContent).toBe(line);
    expect(!!within(card).queryByLabelText("Linear API key")).toBe(form);
    const check = within(card).getByRole("button", { name: "Check now" }) as HTMLButtonElement;
    expect(check.disabled).toBe(state.kind === "syncing");
    if (!check.disabled) {
      fireEvent.click(check);
      expect(linear.syncNow).toHaveBeenCalled();
    }
    fireEvent.click(within(card).getByRole("button", { name: "Disconnect" }));
    expect(linear.disconnect).toHaveBeenCalled();
  });

  it("the checked time follows the in-step count once a sync has finished", () => {
    show([connection("asana", { kind: "ok", name: "Ann", at: "2026-06-02T10:05:00.000Z" })], () => 2);
    expect(cardOf("asana").querySelector(".connection-status-text")?.textContent).toMatch(/^In step · 2 tasks · checked \S+/);
  });
});
