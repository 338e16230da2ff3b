// Linear over its GraphQL endpoint.

import type { BuiltInStatus } from "../lib/todo-list";
import { LINEAR_API_URL, LINEAR_WEB_BASE, LINEAR_WEB_HOST } from "./hosts";
import { isRecord, ownAddress, send, text } from "./request";
import { TrackerError, type Fetch, type TrackerConnector, type TrackerItem } from "./tracker-types";

const PAGE_LIMIT = 3;

export const LINEAR_ASSIGNED_QUERY = `query Assigned($after: String) {
  viewer {
    assignedIssues(first: 100, after: $after, orderBy: updatedAt) {
      nodes { id identifier title description url priority dueDate state { id name type } }
      pageInfo { hasNextPage endCursor }
    }
  }
}`;
export const LINEAR_STATES_QUERY =
  "query States($id: String!) { issue(id: $id) { team { states { nodes { id type position } } } } }";
export const LINEAR_MOVE_MUTATION =
  "mutation Move($id: String!, $stateId: String!) { issueUpdate(id: $id, input: { stateId: $stateId }) { success } }";

async function graphql(key: string, fetch: Fetch, query: string, variables: Record<string, unknown> = {}) {
  const answer = await send(
    fetch,
    LINEAR_API_URL,
    {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: key.trim() },
      body: JSON.stringify({ query, variables }),
    },
    () => new TrackerError("Couldn't reach Linear. Check your connection."),
  );
  const body = isRecord(answer.body) ? answer.body : null;
  const errors = Array.isArray(body?.errors) ? (body.errors as unknown[]) : [];
  const first = isRecord(errors[0]) ? errors[0] : null;
  const ext = first && isRecord(first.extensions) ? first.extensions : null;
  const kind = [text(ext?.type), text(ext?.code)].filter(Boolean).join(" ");
  if (answer.status === 401 || answer.status === 403 || /authentication/i.test(kind)) {
    throw new TrackerError("Linear didn't accept that key.", true, answer.status);
  }
  if (answer.status === 429) {
    throw new TrackerError("Linear is asking Quorbel to slow down. It will try again shortly.", false, 429);
  }
  if (!answer.ok || errors.length > 0 || !isRecord(body?.data)) {
    throw new TrackerError(text(first?.message) || "Linear couldn't answer just now.", false, answer.ok ? undefined : answer.status);
  }
  return body.data as Record<string, unknown>;
}

function statusOfType(type: unknown): BuiltInStatus {
  switch (type) {
    case "triage":
    case "backlog":
      return "backlog";
    case "started":
      return "in_progress";
    case "completed":
      return "done";
    case "canceled":
      return "cancelled";
    default:
      return "todo";
  }
}

const TYPE_OF: Partial<Record<BuiltInStatus, string>> = {
  backlog: "backlog",
  todo: "unstarted",
  in_progress: "started",
  done: "completed",
  cancelled: "canceled",
};

function itemOf(node: Record<string, unknown>): TrackerItem | null {
  const id = text(node.id);
  if (!id) return null;
  const key = text(node.identifier) ?? undefined;
  const fallback = key ? `${LINEAR_WEB_BASE}/issue/${encodeURIComponent(key)}` : LINEAR_WEB_BASE;
  const due = text(node.dueDate);
  return {
    id,
    key,
    title: text(node.title) ?? "",
    note: text(node.description),
    url: ownAddress(node.url, LINEAR_WEB_HOST, fallback),
    due: due ? { day: due } : null,
    priority: typeof node.priority === "number" ? node.priority : 0,
    status: statusOfType(isRecord(node.state) ? node.state.type : undefined),
  };
}

export const linearConnector: TrackerConnector = {
  app: "linear",
  name: "Linear",
  norm: (status) => (status === "in_review" ? "in_progress" : status),
  async viewer(key, fetch) {
    const data = await graphql(key, fetch, "query { viewer { name } }");
    const viewer = isRecord(data.viewer) ? data.viewer : {};
    return { name: text(viewer.name) || "Linear" };
  },
  async assigned(key, fetch) {
    const items: TrackerItem[] = [];
    let after: string | null = null;
    for (let page = 0; page < PAGE_LIMIT; page += 1) {
      const data = await graphql(key, fetch, LINEAR_ASSIGNED_QUERY, { after });
      const viewer = isRecord(data.viewer) ? data.viewer : {};
      const issues = isRecord(viewer.assignedIssues) ? viewer.assignedIssues : {};
      for (const node of Array.isArray(issues.nodes) ? issues.nodes : []) {
        const item = isRecord(node) ? itemOf(node) : null;
        if (item) items.push(item);
      }
      const info = isRecord(issues.pageInfo) ? issues.pageInfo : {};
      if (info.hasNextPage !== true || !text(info.endCursor)) break;
      after = text(info.endCursor);
    }
    return items;
  },
  async move(key, fetch, remoteId, status) {
    const type = TYPE_OF[status];
    if (!type) return false;
    const data = await graphql(key, fetch, LINEAR_STATES_QUERY, { id: remoteId });
    const issue = isRecord(data.issue) ? data.issue : {};
    const team = isRecord(issue.team) ? issue.team : {};
    const states = isRecord(team.states) && Array.isArray(team.states.nodes) ? team.states.nodes : [];
    let best: { id: string; position: number } | null = null;
    for (const s of states) {
      if (!isRecord(s) || s.type !== type || !text(s.id)) continue;
      const position = typeof s.position === "number" ? s.position : Number.POSITIVE_INFINITY;
      if (!best || position < best.position) best = { id: s.id as string, position };
    }
    if (!best) return false;
    const moved = await graphql(key, fetch, LINEAR_MOVE_MUTATION, { id: remoteId, stateId: best.id });
    const update = isRecord(moved.issueUpdate) ? moved.issueUpdate : {};
    return update.success === true;
  },
};
