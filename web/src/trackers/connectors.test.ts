import { afterEach, describe, expect, it, vi } from "vitest";
import { asanaConnector } from "./asana";
import { fakeFetch, type Route } from "./fake-fetch";
import { adfToText, jiraConnector, jiraKeyText, normaliseJiraSite, parseJiraKey } from "./jira";
import { linearConnector } from "./linear";
import { TRACKER_REQUEST_MS } from "./request";
import { TrackerError } from "./tracker-types";

const JIRA_KEY = jiraKeyText({ site: "acme.atlassian.net", email: "me@acme.test", token: "tok" });

async function failure(promise: Promise<unknown>): Promise<TrackerError> {
  try {
    await promise;
  } catch (error) {
    expect(error).toBeInstanceOf(TrackerError);
    return error as TrackerError;
  }
  throw new Error("expected a failure");
}

afterEach(() => {
  vi.useRealTimers();
});

describe("normaliseJiraSite", () => {
  it.each([
    ["acme", "acme.atlassian.net"],
    ["  ACME ", "acme.atlassian.net"],
    ["https://Acme.atlassian.net/jira/software/projects?x=1#y", "acme.atlassian.net"],
    ["http://team-7.atlassian.net", "team-7.atlassian.net"],
    ["7team", "7team.atlassian.net"],
    ["acme.atlassian.net?x", "acme.atlassian.net"],
    ["", null],
    ["   ", null],
    ["acme.example.com", null],
    ["evil.com/acme.atlassian.net", null],
    ["a.b.atlassian.net", null],
    ["-acme", null],
    ["ac_me", null],
    ["acme.atlassian.net.evil.com", null],
    ["user@acme.atlassian.net", null],
    ["acme.atlassian.net:8443", null],
  ])("%j gives %j", (input, want) => {
    expect(normaliseJiraSite(input)).toBe(want);
  });
});

describe("parseJiraKey with jiraKeyText", () => {
  it.each([
    [jiraKeyText({ site: "acme.atlassian.net", email: " me@acme.test ", token: " t0k " }), { site: "acme.atlassian.net", email: "me@acme.test", token: "t0k" }],
    [JSON.stringify({ site: "ACME", email: "a@b", token: "x" }), { site: "acme.atlassian.net", email: "a@b", token: "x" }],
  ])("reads %s", (text, want) => {
    expect(parseJiraKey(text)).toEqual(want);
  });

  it.each([
    ["not json"],
    [JSON.stringify({ site: "acme", email: "a@b", key: "x" })], // the old field name
    [JSON.stringify({ site: "acme.example.com", email: "a@b", token: "x" })],
    [JSON.stringify({ site: "acme", email: " ", token: "x" })],
    [JSON.stringify(["acme", "a@b", "x"])],
    ["null"],
  ])("refuses %s as missing details", (text) => {
    expect(() => parseJiraKey(text)).toThrow(new TrackerError("The Jira details are missing. Connect again.", true));
    try {
      parseJiraKey(text);
    } catch (error) {
      expect((error as TrackerError).key).toBe(true);
    }
  });
});

describe("adfToText", () => {
  it("walks paragraphs, lists and breaks", () => {
    const doc = {
      type: "doc",
      content: [
        { type: "heading", content: [{ type: "text", text: "Plan" }] },
        { type: "paragraph", content: [{ type: "text", text: "One" }, { type: "hardBreak" }, { type: "text", text: "two" }] },
        {
          type: "bulletList",
          content: [
            { type: "listItem", content: [{ type: "paragraph", content: [{ type: "text", text: "first" }] }] },
            { type: "listItem", content: [{ type: "paragraph", content: [{ type: "text", text: "second" }] }] },
          ],
        },
        { type: "mention", attrs: {}, content: [{ type: "text", text: "@Ann" }] },
      ],
    };
    expect(adfToText(doc)).toBe("Plan\n\nOne\ntwo\n\n- first\n- second\n\n@Ann");
    expect(adfToText(null)).toBe("");
    expect(adfToText("plain")).toBe("plain");
  });

  it("survives a description nested far deeper than the call stack", () => {
    let node: Record<string, unknown> = { type: "text", text: "deep" };
    for (let i = 0; i < 200_000; i += 1) node = { type: "blockquote", content: [node] };
    expect(adfToText({ type: "doc", content: [node] })).toBe("deep");
  });
});

describe("requests", () => {
  it("Jira sends Basic with UTF-8 bytes, the site's address and the key encoded in /browse/", async () => {
    const key = jiraKeyText({ site: "acme.atlassian.net", email: "zoë@acme.test", token: "тoken✓" });
    const fetch = fakeFetch((r) =>
      r.url.endsWith("/search/jql")
        ? {
            body: {
              issues: [
                {
                  id: "10001",
                  key: "A B/1",
                  fields: { summary: "S", duedate: "2026-07-01", priority: { name: "Highest" }, status: { statusCategory: { key: "indeterminate" } } },
                },
              ],
              isLast: true,
            },
          }
        : undefined,
    );
    const [issue] = await jiraConnector.assigned(key, fetch);
    const [request] = fetch.seen;
    expect(request.url).toBe("https://acme.atlassian.net/rest/api/3/search/jql");
    expect(request.method).toBe("POST");
    const sent = request.headers.authorization.replace("Basic ", "");
    expect(new TextDecoder().decode(Uint8Array.from(atob(sent), (c) => c.charCodeAt(0)))).toBe("zoë@acme.test:тoken✓");
    expect(request.headers["x-atlassian-token"]).toBe("no-check");
    expect(request.body).toMatchObject({ maxResults: 100, fields: ["summary", "description", "duedate", "priority", "status"] });
    expect(issue).toMatchObject({ url: "https://acme.atlassian.net/browse/A%20B%2F1", status: "in_progress", priority: 1, site: "acme.atlassian.net" });
  });

  it("outside addresses are kept only on the tracker's own https host", async () => {
    const cases: Array<[unknown, string]> = [
      ["https://app.asana.com/0/1/42", "https://app.asana.com/0/1/42"],
      ["http://app.asana.com/0/1/42", "https://app.asana.com/0/0/42"],
      ["https://app.asana.com.evil.test/0/1/42", "https://app.asana.com/0/0/42"],
      ["https://user@app.asana.com/0/1/42", "https://app.asana.com/0/0/42"],
      ["javascript:alert(1)", "https://app.asana.com/0/0/42"],
      [null, "https://app.asana.com/0/0/42"],
    ];
    for (const [permalink, want] of cases) {
      const fetch = fakeFetch(
        (r) => (r.url.includes("/users/me") ? { body: { data: { name: "Me", workspaces: [{ gid: "w1" }] } } } : undefined),
        () => ({ body: { data: [{ gid: "42", name: "T", completed: false, permalink_url: permalink }] } }),
      );
      const [task] = await asanaConnector.assigned("tok", fetch);
      expect(task.url, String(permalink)).toBe(want);
    }
    const linear = fakeFetch(() => ({
      body: {
        data: {
          viewer: {
            assignedIssues: {
              nodes: [
                { id: "i1", identifier: "ENG-1", title: "A", url: "https://linear.app/acme/issue/ENG-1/a", state: { type: "started" } },
                { id: "i2", identifier: "ENG-2", title: "B", url: "https://evil.test/ENG-2", state: { type: "triage" } },
              ],
              pageInfo: { hasNextPage: false },
            },
          },
        },
      },
    }));
    const issues = await linearConnector.assigned("lin_key", linear);
    expect(issues.map((i) => [i.url, i.status])).toEqual([
      ["https://linear.app/acme/issue/ENG-1/a", "in_progress"],
      ["https://linear.app/issue/ENG-2", "backlog"],
    ]);
    expect(linear.seen[0].headers.authorization).toBe("lin_key");
  });

  it("asks at most three pages", async () => {
    const linear = fakeFetch(() => ({
      body: { data: { viewer: { assignedIssues: { nodes: [], pageInfo: { hasNextPage: true, endCursor: "c" } } } } },
    }));
    await linearConnector.assigned("k", linear);
    expect(linear.seen).toHaveLength(3);
    const jira = fakeFetch(() => ({ body: { issues: [], nextPageToken: "n" } }));
    await jiraConnector.assigned(JIRA_KEY, jira);
    expect(jira.seen.map((s) => (s.body as { nextPageToken?: string }).nextPageToken)).toEqual([undefined, "n", "n"]);
    const asana = fakeFetch(
      (r) => (r.url.includes("/users/me") ? { body: { data: { workspaces: [{ gid: "w1" }, { gid: "w2" }] } } } : undefined),
      () => ({ body: { data: [], next_page: { offset: "o" } } }),
    );
    await asanaConnector.assigned("k", asana);
    expect(asana.seen).toHaveLength(7);
    expect(new URL(asana.seen[2].url).searchParams.get("offset")).toBe("o");
  });

  it.each([
    ["linear", () => linearConnector.viewer("k", fakeFetch(() => ({ status: 401 }))), "Linear didn't accept that key.", true],
    [
      "linear",
      () => linearConnector.viewer("k", fakeFetch(() => ({ body: { errors: [{ message: "x", extensions: { type: "Authentication", code: "error" } }] } }))),
      "Linear didn't accept that key.",
      true,
    ],
    ["linear", () => linearConnector.viewer("k", fakeFetch(() => ({ status: 429 }))), "Linear is asking Quorbel to slow down. It will try again shortly.", false],
    ["linear", () => linearConnector.viewer("k", fakeFetch(() => ({ body: { errors: [{ message: "Boom" }] } }))), "Boom", false],
    ["linear", () => linearConnector.viewer("k", fakeFetch(() => "fail")), "Couldn't reach Linear. Check your connection.", false],
    ["asana", () => asanaConnector.viewer("k", fakeFetch(() => ({ status: 403 }))), "Asana didn't accept that token.", true],
    ["asana", () => asanaConnector.viewer("k", fakeFetch(() => ({ status: 500, text: "<html>" }))), "Asana couldn't answer just now.", false],
    ["asana", () => asanaConnector.viewer("k", fakeFetch(() => ({ status: 400, body: { errors: [{ message: "Bad" }] } }))), "Bad", false],
    ["jira", () => jiraConnector.viewer(JIRA_KEY, fakeFetch(() => ({ status: 401 }))), "Jira didn't accept that email and token.", true],
    ["jira", () => jiraConnector.viewer(JIRA_KEY, fakeFetch(() => ({ status: 404 }))), "Jira has nothing at that address. Check the site.", false],
    ["jira", () => jiraConnector.viewer(JIRA_KEY, fakeFetch(() => ({ status: 400, body: { errorMessages: ["No"] } }))), "No", false],
    ["jira", () => jiraConnector.viewer(JIRA_KEY, fakeFetch(() => "fail")), "Couldn't reach Jira. Check the site address and your connection.", false],
  ])("%s answers: %s", async (_app, call, message, key) => {
    const error = await failure(call());
    expect(error.message).toBe(message);
    expect(error.key).toBe(key);
  });

  it("a request that never answers fails as a network failure at its deadline", async () => {
    vi.useFakeTimers();
    const fetch = fakeFetch(() => "hang");
    const pending = failure(jiraConnector.viewer(JIRA_KEY, fetch));
    await vi.advanceTimersByTimeAsync(TRACKER_REQUEST_MS + 1);
    expect((await pending).message).toBe("Couldn't reach Jira. Check the site address and your connection.");
  });

  it("moves: Linear takes the lowest-position state of the type, Jira the first matching transition, Asana completes", async () => {
    const linear = fakeFetch((r) => {
      const query = (r.body as { query: string }).query;
      if (query.startsWith("query States"))
        return {
          body: {
            data: {
              issue: {
                team: {
                  states: {
                    nodes: [
                      { id: "s2", type: "completed", position: 2 },
                      { id: "s1", type: "completed", position: 1 },
                      { id: "s0", type: "started", position: 0 },
                    ],
                  },
                },
              },
            },
          },
        };
      return { body: { data: { issueUpdate: { success: true } } } };
    });
    expect(await linearConnector.move("k", linear, "i1", "done")).toBe(true);
    expect((linear.seen[1].body as { variables: unknown }).variables).toEqual({ id: "i1", stateId: "s1" });
    expect(await linearConnector.move("k", linear, "i1", "backlog")).toBe(false);

    const jira = fakeFetch((r) =>
      r.method === "GET"
        ? {
            body: {
              transitions: [
                { id: "11", to: { statusCategory: { key: "indeterminate" } } },
                { id: "31", to: { statusCategory: { key: "done" } } },
                { id: "41", to: { statusCategory: { key: "done" } } },
              ],
            },
          }
        : { status: 204 },
    );
    expect(await jiraConnector.move(JIRA_KEY, jira, "100 01", "done")).toBe(true);
    expect(jira.seen.map((s) => [s.method, s.url, s.body])).toEqual([
      ["GET", "https://acme.atlassian.net/rest/api/3/issue/100%2001/transitions", null],
      ["POST", "https://acme.atlassian.net/rest/api/3/issue/100%2001/transitions", { transition: { id: "31" } }],
    ]);

    const asana = fakeFetch(() => ({ body: { data: {} } }));
    expect(await asanaConnector.move("k", asana, "4/2", "todo")).toBe(true);
    expect(asana.seen[0]).toMatchObject({ method: "PUT", url: "https://app.asana.com/api/1.0/tasks/4%2F2", body: { data: { completed: false } } });
  });
});
