// The snapshot of the open work that goes with every Say it request, and its text form.
// Built once per request from the stored list; the text form is capped so a long list or a
// long ramble never makes an oversized request.
import { collectionOf, repeatChoiceOf, type BuiltInStatus, type Label, type Project, type Todo, type TodoList } from "../lib/todo-list";
import { isInReview, isLive, isObject, isTodo, orderOf, priorityChoiceOf, todoStatus, type PriorityChoice } from "../lib/todo-rules";
import { addDays, dateText, isoMs, localDateTime, nowLine, weekdayName, zoneDate } from "./zone";

export interface AssistantTask {
  id: string;
  title: string;
  project: string | null;
  priority: PriorityChoice;
  urgent: boolean;
  status: BuiltInStatus;
  labels: string[];
  in_review: boolean;
  due: string | null;
  repeat: string | null;
  parent_id: string | null;
  subtasks: string | null;
  note: string | null;
}

export interface AssistantContext {
  now: string;
  tz: string;
  view: string | null;
  projects: { name: string; description: string | null }[];
  labels: string[];
  tasks: AssistantTask[];
}

export const assistantCaps = {
  utterance: 1500,
  tasks: 200,
  projects: 60,
  title: 160,
  note: 200,
} as const;

const CUT = {
  projectName: 60,
  projectDescription: 120,
  labelName: 30,
  view: 60,
  id: 40,
  due: 20,
  repeat: 20,
  priority: 10,
  status: 20,
  subtasks: 10,
} as const;

const CALENDAR_DAYS = 15;

function byOrderStable<T extends { order?: unknown }>(records: T[]): T[] {
  // Array sort is stable, so equal orders keep the document's order.
  return records.sort((a, b) => orderOf(a) - orderOf(b));
}

function textOr(value: unknown, fallback: string | null): string | null {
  return typeof value === "string" && value !== "" ? value : fallback;
}

function localDue(value: unknown, tz: string): string | null {
  if (typeof value !== "string" || value === "") return null;
  const ms = isoMs(value);
  return Number.isFinite(ms) ? localDateTime(ms, tz) : null;
}

export function buildAssistantContext(list: TodoList, view: string | null, tz: string, now: string): AssistantContext {
  const projects = byOrderStable(collectionOf<Project>(list, "projects").filter((p) => isObject(p) && isLive(p)));
  const labels = byOrderStable(collectionOf<Label>(list, "labels").filter((l) => isObject(l) && isLive(l)));
  const projectName = new Map<string, string>();
  for (const p of projects) if (!projectName.has(p.id)) projectName.set(p.id, typeof p.name === "string" ? p.name : "");
  const labelNames = labels.map((l) => (typeof l.name === "string" ? l.name : ""));
  const labelRank = new Map<string, number>();
  labels.forEach((l, i) => {
    if (!labelRank.has(l.id)) labelRank.set(l.id, i);
  });

  // One pass over every to-do for the open ones and the sub-task counts per parent, and a
  // second for the records of those parents only (the first record of each id).
  const all = collectionOf<Todo>(list, "todos");
  const counts = new Map<string, { done: number; total: number }>();
  const open: Todo[] = [];
  const parentIds = new Set<string>();
  for (const t of all) {
    if (!isTodo(t)) continue;
    if (typeof t.parentId === "string" && t.parentId !== "") parentIds.add(t.parentId);
    if (!isLive(t)) continue;
    if (!t.done) open.push(t);
    if (typeof t.parentId === "string" && t.parentId !== "") {
      let c = counts.get(t.parentId);
      if (!c) counts.set(t.parentId, (c = { done: 0, total: 0 }));
      c.total++;
      if (t.done) c.done++;
    }
  }
  const byId = new Map<string, Todo>();
  if (parentIds.size > 0) {
    for (const t of all) if (isTodo(t) && parentIds.has(t.id) && !byId.has(t.id)) byId.set(t.id, t);
  }
  byOrderStable(open);

  const liveTopParent = (t: Todo): Todo | null => {
    const pid = t.parentId;
    if (typeof pid !== "string" || pid === "") return null;
    const parent = byId.get(pid);
    return parent && isLive(parent) && !parent.parentId ? parent : null;
  };

  // Sub-tasks go under their parent in one pass: gathered here, placed as each parent is met.
  const tops: Todo[] = [];
  const children = new Map<string, Todo[]>();
  for (const t of open) {
    const parent = liveTopParent(t);
    if (!parent) tops.push(t);
    else {
      const kids = children.get(parent.id);
      if (kids) kids.push(t);
      else children.set(parent.id, [t]);
    }
  }

  const entry = (t: Todo, parent: Todo | null): AssistantTask => {
    const c = counts.get(t.id);
    const ids = Array.isArray(t.labels) ? t.labels : [];
    const names: string[] = [];
    if (ids.length > 0) {
      // Label order, each once: a to-do carries a handful, so an insertion sort of ranks.
      const ranks: number[] = [];
      for (const id of ids) {
        const r = labelRank.get(id);
        if (r === undefined) continue;
        let i = ranks.length;
        while (i > 0 && ranks[i - 1] > r) i--;
        if (i > 0 && ranks[i - 1] === r) continue;
        ranks.splice(i, 0, r);
      }
      for (const r of ranks) names.push(labelNames[r]);
    }
    return {
      id: t.id,
      title: typeof t.title === "string" ? t.title : "",
      project: typeof t.projectId === "string" ? (projectName.get(t.projectId) ?? null) : null,
      priority: priorityChoiceOf(t),
      urgent: t.urgent === true,
      status: todoStatus(t),
      labels: names,
      in_review: isInReview(t),
      due: localDue(t.dueAt, tz),
      repeat: t.repeat != null ? repeatChoiceOf(t.repeat) : null,
      parent_id: parent ? parent.id : null,
      subtasks: c && c.total > 0 ? `${c.done}/${c.total}` : null,
      note: textOr(t.note, null),
    };
  };

  const tasks: AssistantTask[] = [];
  for (const t of tops) {
    tasks.push(entry(t, null));
    const kids = children.get(t.id);
    if (kids) for (const k of kids) tasks.push(entry(k, t));
  }

  return {
    now,
    tz,
    view: typeof view === "string" ? view : null,
    projects: projects.map((p) => ({
      name: typeof p.name === "string" ? p.name : "",
      description: textOr(p.description, null),
    })),
    labels: labelNames,
    tasks,
  };
}

/** White space collapsed and trimmed, cut to `n` characters (never half a surrogate pair). */
export function clipText(value: unknown, n: number): string {
  const text = value == null ? "" : String(value);
  const clean = text.replace(/\s+/g, " ").trim();
  if (clean.length <= n) return clean;
  let cut = clean.slice(0, n);
  const last = cut.charCodeAt(cut.length - 1);
  if (last >= 0xd800 && last <= 0xdbff) cut = cut.slice(0, -1);
  return cut;
}

/** Fifteen days from the request's date in its zone, stepped by calendar days. */
export function calendarLine(now: string, tz: string): string {
  const today = zoneDate(now, tz);
  const days: string[] = [];
  for (let k = 0; k < CALENDAR_DAYS; k++) {
    const d = addDays(today, k);
    const lead = k === 0 ? "today " : k === 1 ? "tomorrow " : "";
    days.push(`${lead}${weekdayName(d)} ${dateText(d)}`);
  }
  return "Calendar: " + days.join(", ");
}

function taskLine(t: AssistantTask): string {
  const details: string[] = [];
  details.push(t.project != null ? "project " + clipText(t.project, CUT.projectName) : "no project");
  if (t.priority === "urgent") details.push("urgent");
  else if (t.priority !== "none") details.push(clipText(t.priority, CUT.priority) + " priority");
  if (t.status !== "todo") details.push(clipText(t.status, CUT.status).replace(/_/g, " "));
  if (t.labels.length > 0) details.push("labels " + t.labels.map((l) => clipText(l, CUT.labelName)).join(" + "));
  if (t.due) details.push("due " + clipText(t.due, CUT.due));
  if (t.repeat) details.push("repeats " + clipText(t.repeat, CUT.repeat));
  if (t.subtasks) details.push("sub-tasks " + clipText(t.subtasks, CUT.subtasks));
  if (t.note) details.push("note: " + clipText(t.note, assistantCaps.note));
  const lead = t.parent_id ? "  - " : "- ";
  return `${lead}${clipText(t.id, CUT.id)} | ${clipText(t.title, assistantCaps.title)} | ${details.filter((d) => d !== "").join(", ")}`;
}

export function listText(context: AssistantContext): string {
  const lines: string[] = [];
  lines.push("Now: " + nowLine(context));
  lines.push(calendarLine(context.now, context.tz));
  lines.push("Looking at: " + (context.view != null ? clipText(context.view, CUT.view) : "all tasks"));
  const projects = context.projects.slice(0, assistantCaps.projects).map((p) => {
    const name = clipText(p.name, CUT.projectName);
    return p.description ? `${name} (${clipText(p.description, CUT.projectDescription)})` : name;
  });
  lines.push("Projects: " + (projects.length > 0 ? projects.join("; ") : "none yet"));
  const labels = context.labels.slice(0, assistantCaps.projects).map((l) => clipText(l, CUT.labelName));
  lines.push("Labels: " + (labels.length > 0 ? labels.join("; ") : "none yet"));
  lines.push("Open tasks (id | title | details; sub-tasks indented under their parent):");
  const shown = context.tasks.slice(0, assistantCaps.tasks);
  if (shown.length === 0) lines.push("(none)");
  for (const t of shown) lines.push(taskLine(t));
  return lines.join("\n");
}

export function contextText(context: AssistantContext, utterance: string): string {
  return `<list>\n${listText(context)}\n</list>\n\n<said>\n${clipText(utterance, assistantCaps.utterance)}\n</said>`;
}
