// Asana over its REST interface.

import { ASANA_API_BASE, ASANA_HOST, ASANA_WEB_BASE } from "./hosts";
import { isRecord, ownAddress, send, text } from "./request";
import { TrackerError, type Fetch, type TrackerConnector, type TrackerItem } from "./tracker-types";

const PAGE_LIMIT = 3;
const RECENT_MS = 14 * 24 * 60 * 60 * 1000;

async function asana(key: string, fetch: Fetch, path: string, init: RequestInit = {}) {
  const answer = await send(
    fetch,
    ASANA_API_BASE + path,
    {
      ...init,
      headers: { Accept: "application/json", "Content-Type": "application/json", Authorization: `Bearer ${key.trim()}` },
    },
    () => new TrackerError("Couldn't reach Asana. Check your connection."),
  );
  if (answer.status === 401 || answer.status === 403) throw new TrackerError("Asana didn't accept that token.", true, answer.status);
  if (answer.status === 429) throw new TrackerError("Asana is asking Quorbel to slow down. It will try again shortly.", false, 429);
  const body = isRecord(answer.body) ? answer.body : null;
  if (!answer.ok || !body) {
    const errors = body && Array.isArray(body.errors) ? body.errors : [];
    const first = isRecord(errors[0]) ? errors[0] : null;
    throw new TrackerError(text(first?.message) || "Asana couldn't answer just now.", false, answer.ok ? undefined : answer.status);
  }
  return body;
}

function itemOf(task: Record<string, unknown>): TrackerItem | null {
  const gid = text(task.gid);
  if (!gid) return null;
  const dueAt = text(task.due_at);
  const dueOn = text(task.due_on);
  return {
    id: gid,
    title: text(task.name) ?? "",
    note: text(task.notes),
    url: ownAddress(task.permalink_url, ASANA_HOST, `${ASANA_WEB_BASE}/0/0/${encodeURIComponent(gid)}`),
    due: dueAt ? { at: dueAt } : dueOn ? { day: dueOn } : null,
    status: task.completed === true ? "done" : "todo",
  };
}

export const asanaConnector: TrackerConnector = {
  app: "asana",
  name: "Asana",
  norm: (status) => (status === "done" || status === "cancelled" ? "done" : "todo"),
  async viewer(key, fetch) {
    const body = await asana(key, fetch, "/users/me?opt_fields=name,workspaces.gid");
    const data = isRecord(body.data) ? body.data : {};
    return { name: text(data.name) || "Asana" };
  },
  async assigned(key, fetch) {
    const me = await asana(key, fetch, "/users/me?opt_fields=name,workspaces.gid");
    const data = isRecord(me.data) ? me.data : {};
    const since = new Date(Date.now() - RECENT_MS).toISOString();
    const items: TrackerItem[] = [];
    for (const workspace of Array.isArray(data.workspaces) ? data.workspaces : []) {
      const gid = isRecord(workspace) ? text(workspace.gid) : null;
      if (!gid) continue;
      let offset: string | null = null;
      for (let page = 0; page < PAGE_LIMIT; page += 1) {
        const query = new URLSearchParams({
          assignee: "me",
          workspace: gid,
          completed_since: since,
          limit: "100",
          opt_fields: "name,notes,due_on,due_at,completed,permalink_url",
        });
        if (offset) query.set("offset", offset);
        const body = await asana(key, fetch, `/tasks?${query}`);
        for (const task of Array.isArray(body.data) ? body.data : []) {
          const item = isRecord(task) ? itemOf(task) : null;
          if (item) items.push(item);
        }
        const next = isRecord(body.next_page) ? text(body.next_page.offset) : null;
        if (!next) break;
        offset = next;
      }
    }
    return items;
  },
  async move(key, fetch, remoteId, status) {
    await asana(key, fetch, `/tasks/${encodeURIComponent(remoteId)}`, {
      method: "PUT",
      body: JSON.stringify({ data: { completed: status === "done" } }),
    });
    return true;
  },
};
