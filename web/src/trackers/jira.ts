// Jira Cloud over its REST interface (version 3). The stored key is a JSON text holding the
// site, the account's e-mail and an API token.

import { bytesToBase64 } from "../lib/base64";
import type { BuiltInStatus } from "../lib/todo-list";
import { JIRA_CLOUD_DOMAIN } from "./hosts";
import { isRecord, send, text } from "./request";
import { TrackerError, type Fetch, type TrackerConnector, type TrackerItem } from "./tracker-types";

const PAGE_LIMIT = 3;

export const JIRA_QUERY = "assignee = currentUser() AND (statusCategory != Done OR resolved >= -14d) ORDER BY updated DESC";

export interface JiraKey {
  site: string;
  email: string;
  token: string;
}

/** The site as a host under the cloud domain, or null when it is not one. */
export function normaliseJiraSite(input: string): string | null {
  let site = String(input ?? "").trim().toLowerCase();
  site = site.replace(/^https?:\/\//, "");
  site = site.split(/[/?#]/, 1)[0] ?? "";
  if (!site) return null;
  if (!site.includes(".")) site = `${site}.${JIRA_CLOUD_DOMAIN}`;
  const suffix = `.${JIRA_CLOUD_DOMAIN}`;
  if (!site.endsWith(suffix)) return null;
  const name = site.slice(0, -suffix.length);
  return /^[a-z0-9][a-z0-9-]*$/.test(name) ? site : null;
}

/** The stored form of the Jira details; the dialog and the connector both use it. */
export function jiraKeyText(details: JiraKey): string {
  return JSON.stringify({ site: details.site, email: details.email.trim(), token: details.token.trim() });
}

export function parseJiraKey(key: string): JiraKey {
  const missing = () => new TrackerError("The Jira details are missing. Connect again.", true);
  let parsed: unknown;
  try {
    parsed = JSON.parse(key);
  } catch {
    throw missing();
  }
  if (!isRecord(parsed)) throw missing();
  const site = typeof parsed.site === "string" ? normaliseJiraSite(parsed.site) : null;
  const email = typeof parsed.email === "string" ? parsed.email.trim() : "";
  const token = typeof parsed.token === "string" ? parsed.token.trim() : "";
  if (!site || !email || !token) throw missing();
  return { site, email, token };
}

const BLOCKS = new Set(["paragraph", "heading", "blockquote", "codeBlock"]);

/**
 * Plain text of a description in Atlassian's document format. Walked with a stack of its own,
 * so a deeply nested description cannot overflow the call stack.
 */
export function adfToText(description: unknown): string {
  if (description == null) return "";
  if (typeof description === "string") return description;
  type Frame = { node: unknown; done: boolean; start: number };
  const out: string[] = [];
  const stack: Frame[] = [{ node: description, done: false, start: 0 }];
  while (stack.length > 0) {
    const frame = stack[stack.length - 1];
    if (!isRecord(frame.node)) {
      stack.pop();
      continue;
    }
    const node = frame.node;
    const type = node.type;
    if (!frame.done) {
      frame.done = true;
      frame.start = out.length;
      if (type === "text") {
        out.push(typeof node.text === "string" ? node.text : "");
        stack.pop();
        continue;
      }
      if (type === "hardBreak") {
        out.push("\n");
        stack.pop();
        continue;
      }
      const children = Array.isArray(node.content) ? node.content : [];
      for (let i = children.length - 1; i >= 0; i -= 1) stack.push({ node: children[i], done: false, start: 0 });
      continue;
    }
    stack.pop();
    if (type === "listItem") {
      const inner = out.splice(frame.start).join("").trim();
      out.push(`- ${inner}\n`);
    } else if (type === "bulletList" || type === "orderedList") {
      out.push("\n");
    } else if (typeof type === "string" && BLOCKS.has(type)) {
      out.push("\n\n");
    }
  }
  return out.join("").replace(/\n{3,}/g, "\n\n").trim();
}

function authorization(details: JiraKey): string {
  // As UTF-8 bytes: a character outside Latin-1 in the e-mail or token must not throw.
  return `Basic ${bytesToBase64(new TextEncoder().encode(`${details.email}:${details.token}`))}`;
}

async function jira(details: JiraKey, fetch: Fetch, path: string, init: RequestInit = {}) {
  const answer = await send(
    fetch,
    `https://${details.site}/rest/api/3${path}`,
    {
      ...init,
      headers: {
        Accept: "application/json",
        "Content-Type": "application/json",
        Authorization: authorization(details),
        "X-Atlassian-Token": "no-check",
      },
    },
    () => new TrackerError("Couldn't reach Jira. Check the site address and your connection."),
  );
  if (answer.status === 401 || answer.status === 403) {
    throw new TrackerError("Jira didn't accept that email and token.", true, answer.status);
  }
  if (answer.status === 404) throw new TrackerError("Jira has nothing at that address. Check the site.", false, 404);
  if (answer.status === 429) throw new TrackerError("Jira is asking Quorbel to slow down. It will try again shortly.", false, 429);
  if (!answer.ok) {
    const body = isRecord(answer.body) ? answer.body : {};
    const messages = Array.isArray(body.errorMessages) ? body.errorMessages : [];
    throw new TrackerError(text(messages[0]) || "Jira couldn't answer just now.", false, answer.status);
  }
  return answer.body;
}

function statusOfCategory(key: unknown): BuiltInStatus {
  return key === "indeterminate" ? "in_progress" : key === "done" ? "done" : "todo";
}

function priorityOf(name: unknown): number {
  switch (typeof name === "string" ? name.toLowerCase() : "") {
    case "highest":
      return 1;
    case "high":
      return 2;
    case "medium":
      return 3;
    case "low":
    case "lowest":
      return 4;
    default:
      return 0;
  }
}

function itemOf(issue: Record<string, unknown>, site: string): TrackerItem | null {
  const id = text(issue.id);
  const key = text(issue.key);
  if (!id || !key) return null;
  const fields = isRecord(issue.fields) ? issue.fields : {};
  const status = isRecord(fields.status) ? fields.status : {};
  const category = isRecord(status.statusCategory) ? status.statusCategory.key : undefined;
  const due = text(fields.duedate);
  let note: string;
  try {
    note = adfToText(fields.description);
  } catch {
    note = "";
  }
  return {
    id,
    key,
    title: text(fields.summary) || key,
    note,
    url: `https://${site}/browse/${encodeURIComponent(key)}`,
    due: due ? { day: due } : null,
    priority: priorityOf(isRecord(fields.priority) ? fields.priority.name : undefined),
    status: statusOfCategory(category),
    site,
  };
}

export const jiraConnector: TrackerConnector = {
  app: "jira",
  name: "Jira",
  norm: (status) =>
    status === "done" || status === "cancelled"
      ? "done"
      : status === "in_progress" || status === "in_review"
        ? "in_progress"
        : "todo",
  siteOf(key) {
    try {
      return parseJiraKey(key).site;
    } catch {
      return undefined;
    }
  },
  async viewer(key, fetch) {
    const details = parseJiraKey(key);
    const me = await jira(details, fetch, "/myself");
    const body = isRecord(me) ? me : {};
    return { name: text(body.displayName) || text(body.emailAddress) || "Jira" };
  },
  async assigned(key, fetch) {
    const details = parseJiraKey(key);
    const items: TrackerItem[] = [];
    let nextPageToken: string | null = null;
    for (let page = 0; page < PAGE_LIMIT; page += 1) {
      const request: Record<string, unknown> = {
        jql: JIRA_QUERY,
        fields: ["summary", "description", "duedate", "priority", "status"],
        maxResults: 100,
      };
      if (nextPageToken) request.nextPageToken = nextPageToken;
      const answer = await jira(details, fetch, "/search/jql", { method: "POST", body: JSON.stringify(request) });
      const body = isRecord(answer) ? answer : {};
      for (const issue of Array.isArray(body.issues) ? body.issues : []) {
        const item = isRecord(issue) ? itemOf(issue, details.site) : null;
        if (item) items.push(item);
      }
      nextPageToken = text(body.nextPageToken);
      if (!nextPageToken || body.isLast === true) break;
    }
    return items;
  },
  async move(key, fetch, remoteId, status) {
    const details = parseJiraKey(key);
    const path = `/issue/${encodeURIComponent(remoteId)}/transitions`;
    const answer = await jira(details, fetch, path);
    const body = isRecord(answer) ? answer : {};
    const transitions = Array.isArray(body.transitions) ? body.transitions : [];
    const wanted = transitions.find((t) => {
      if (!isRecord(t) || !isRecord(t.to) || !isRecord(t.to.statusCategory)) return false;
      return statusOfCategory(t.to.statusCategory.key) === status;
    }) as Record<string, unknown> | undefined;
    const id = wanted ? (text(wanted.id) ?? (typeof wanted.id === "number" ? String(wanted.id) : null)) : null;
    if (!id) return false;
    await jira(details, fetch, path, { method: "POST", body: JSON.stringify({ transition: { id } }) });
    return true;
  },
};
