// The open list as the main window shows it: which to-dos pass the view, the tab and the
// search, how they sort and group, and the headings between them. Pure, so the root can run
// it over every change and the tests can run it over tables.

import { sectionOf, sectionsOfProject } from "../../lib/todo-labels";
import { projectColour, type CustomStatus, type Label, type Project, type Section, type Todo } from "../../lib/todo-list";
import { statusChoices, statusPickOf, todoStatus } from "../../lib/todo-status";
import { byOrder, flattenWithSubtasks, isLive, type TodoRow } from "../../lib/todo-tree";

export const ALL_VIEW = "__all";
export const UNFILED_VIEW = "__unfiled";

export type SortKey = "manual" | "due" | "priority" | "start" | "estimate" | "created" | "title";
export type GroupKey = "none" | "project" | "status";
export type Category = "todo" | "backlog" | "review";
export type ListTab = Category;

export const sortLabels: ReadonlyArray<{ key: SortKey; label: string }> = [
  { key: "manual", label: "My order" },
  { key: "due", label: "Due date" },
  { key: "priority", label: "Priority" },
  { key: "start", label: "Start date" },
  { key: "estimate", label: "Estimate" },
  { key: "created", label: "Newest" },
  { key: "title", label: "Title" },
];

export function sortKeyOf(value: unknown): SortKey {
  return sortLabels.some((s) => s.key === value) ? (value as SortKey) : "manual";
}

export function groupKeyOf(value: unknown): GroupKey {
  return value === "project" || value === "status" ? value : "none";
}

export type ListRow = TodoRow;

export interface ListGroup {
  /** The heading stands before the row at this index; the rows' length puts it after the last. */
  index: number;
  label: string;
  color?: string;
  /** Top-level rows in the group. */
  count: number;
  sectionId?: string;
}

type Lookup = ReadonlyMap<string, Todo>;

export function lookupOf(todos: readonly Todo[]): Lookup {
  const map = new Map<string, Todo>();
  for (const t of todos) if (isLive(t) && !map.has(t.id)) map.set(t.id, t);
  return map;
}

function parentOf(live: Lookup, todo: Todo): Todo | null {
  return todo.parentId ? (live.get(todo.parentId) ?? null) : null;
}

/** "review" goes before "backlog": a to-do in review under a parked parent is still out for review. */
export function categoryOf(live: Lookup, todo: Todo): Category {
  const parent = parentOf(live, todo);
  if (todo.review != null || (parent && parent.review != null)) return "review";
  if (todoStatus(todo) === "backlog" || (parent && todoStatus(parent) === "backlog")) return "backlog";
  return "todo";
}

export function passesView(todo: Todo, view: string): boolean {
  if (view === ALL_VIEW) return true;
  if (view === UNFILED_VIEW) return !todo.projectId;
  return todo.projectId === view;
}

/** Tab "todo" keeps what is in review (it shows as the last group); the others their own kind. */
export function passesTab(category: Category, tab: ListTab | null): boolean {
  if (tab === null) return true;
  return tab === "todo" ? category !== "backlog" : category === tab;
}

// Each key of a search reads every open to-do's text; the to-dos themselves change rarely, so
// their lower-cased text is kept until the to-do, the labels or the projects are replaced.
const searchTexts = new WeakMap<Todo, { labels: readonly Label[]; projects: readonly Project[]; text: string }>();

export function searchText(todo: Todo, labels: readonly Label[], projects: readonly Project[]): string {
  const kept = searchTexts.get(todo);
  if (kept && kept.labels === labels && kept.projects === projects) return kept.text;
  const text = freshSearchText(todo, labels, projects);
  searchTexts.set(todo, { labels, projects, text });
  return text;
}

/** Work done per slice while warming, short enough that a key typed meanwhile isn't held up. */
const WARM_SLICE_MS = 4;

/**
 * Fills the search texts of the open to-dos in short slices once the list has settled, so the
 * first key of a search doesn't build them all. Returns what stops it.
 */
export function warmSearchTexts(todos: readonly Todo[], labels: readonly Label[], projects: readonly Project[], startMs = 400): () => void {
  let at = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const slice = () => {
    const until = performance.now() + WARM_SLICE_MS;
    for (; at < todos.length && performance.now() < until; at++) {
      const todo = todos[at];
      if (!todo.done && isLive(todo)) searchText(todo, labels, projects);
    }
    timer = at < todos.length ? setTimeout(slice, 0) : null;
  };
  timer = setTimeout(slice, startMs);
  return () => {
    if (timer) clearTimeout(timer);
  };
}

function freshSearchText(todo: Todo, labels: readonly Label[], projects: readonly Project[]): string {
  const parts: string[] = [todo.title ?? "", todo.note ?? ""];
  for (const a of todo.attachments ?? []) parts.push(`${a?.name ?? ""} ${a?.url ?? ""}`);
  const ids = todo.labels ?? [];
  for (const label of labels) if (ids.includes(label.id)) parts.push(label.name);
  const project = todo.projectId ? projects.find((p) => p.id === todo.projectId) : undefined;
  if (project) parts.push(project.name);
  return parts.join("\n").toLowerCase();
}

export function normaliseQuery(query: string): string {
  return query.trim().toLowerCase();
}

// ---- sorting ----

const priorityRank: Record<string, number> = { high: 1, medium: 2, low: 3 };

function rankOfPriority(todo: Todo): number {
  if (todo.urgent) return 0;
  return priorityRank[todo.priority ?? ""] ?? 4;
}

function byTextMissingLast(a: string | null | undefined, b: string | null | undefined): number {
  const ha = typeof a === "string" && a !== "";
  const hb = typeof b === "string" && b !== "";
  if (!ha || !hb) return ha === hb ? 0 : ha ? -1 : 1;
  return a < b ? -1 : a > b ? 1 : 0;
}

function byNumberMissingLast(a: number | null | undefined, b: number | null | undefined): number {
  const ha = typeof a === "number" && Number.isFinite(a);
  const hb = typeof b === "number" && Number.isFinite(b);
  if (!ha || !hb) return ha === hb ? 0 : ha ? -1 : 1;
  return a - b;
}

const collators = new Map<string, Intl.Collator>();

function collatorFor(locale: string | undefined): Intl.Collator {
  const key = locale ?? "";
  let collator = collators.get(key);
  if (!collator) {
    try {
      collator = new Intl.Collator(locale, { sensitivity: "base", numeric: true });
    } catch {
      collator = new Intl.Collator(undefined, { sensitivity: "base", numeric: true });
    }
    collators.set(key, collator);
  }
  return collator;
}

export function comparatorFor(key: SortKey, locale?: string): ((a: Todo, b: Todo) => number) | null {
  switch (key) {
    case "due":
      return (a, b) => byTextMissingLast(a.dueAt, b.dueAt);
    case "priority":
      return (a, b) => rankOfPriority(a) - rankOfPriority(b);
    case "start":
      return (a, b) => byTextMissingLast(a.startAt, b.startAt);
    case "estimate":
      return (a, b) => byNumberMissingLast(a.estimate, b.estimate);
    case "created":
      return (a, b) => {
        const missing = byTextMissingLast(a.createdAt, b.createdAt);
        if (!a.createdAt || !b.createdAt) return missing;
        return -missing;
      };
    case "title": {
      const collator = collatorFor(locale);
      return (a, b) => collator.compare(a.title ?? "", b.title ?? "");
    }
    default:
      return null;
  }
}

/**
 * Ranks the to-dos that show at the top level by `key`, ties keeping their incoming order;
 * a sub-task whose parent is among them is not ranked and stays right behind its parent.
 */
export function sortTodos(todos: readonly Todo[], key: SortKey, locale?: string): Todo[] {
  const compare = comparatorFor(key, locale);
  if (!compare) return [...todos];
  const ids = new Set(todos.map((t) => t.id));
  const underParent = (t: Todo) => !!t.parentId && t.parentId !== t.id && ids.has(t.parentId);
  const tops = todos
    .map((todo, at) => ({ todo, at }))
    .filter(({ todo }) => !underParent(todo))
    .sort((a, b) => compare(a.todo, b.todo) || a.at - b.at)
    .map(({ todo }) => todo);
  const kids = new Map<string, Todo[]>();
  for (const t of todos) {
    if (!underParent(t)) continue;
    const list = kids.get(t.parentId as string);
    if (list) list.push(t);
    else kids.set(t.parentId as string, [t]);
  }
  const out: Todo[] = [];
  for (const t of tops) {
    out.push(t);
    for (const k of kids.get(t.id) ?? []) out.push(k);
  }
  return out;
}

// ---- building ----

export interface OpenListInput {
  /** The displayed list's to-dos (deleted ones are passed over). */
  todos: readonly Todo[];
  /** Live projects, labels, sections and custom statuses, each by `order`. */
  projects: readonly Project[];
  labels: readonly Label[];
  sections: readonly Section[];
  statuses: readonly CustomStatus[];
  view: string;
  /** The tabs layout's tab; null in every other layout. */
  tab: ListTab | null;
  query: string;
  sort: SortKey;
  group: GroupKey;
  isExpanded: (id: string) => boolean;
  /** Records shown beside the list (Say it previews or rewind ghosts); one source at most. */
  added?: readonly Todo[];
  /** The page's language, for the title sort. */
  locale?: string;
}

export interface OpenList {
  rows: ListRow[];
  groups: ListGroup[];
  /** The open to-dos before the search, for the empty states. */
  openCount: number;
  lockOrder: boolean;
}

interface Block {
  head: Todo;
  rows: ListRow[];
}

function blocksOf(rows: ListRow[]): Block[] {
  const blocks: Block[] = [];
  for (const row of rows) {
    if (row.depth === 0 || blocks.length === 0) blocks.push({ head: row.todo, rows: [row] });
    else blocks[blocks.length - 1].rows.push(row);
  }
  return blocks;
}

export function effectiveGroup(group: GroupKey, view: string): GroupKey {
  return group === "project" && view !== ALL_VIEW ? "none" : group;
}

/** What every view of one list of to-dos starts from; none of it changes with a search. */
interface ListBase {
  lookup: Lookup;
  /** The category of each live open to-do. */
  category: ReadonlyMap<string, Category>;
  /** The live open to-dos in order. */
  open: readonly Todo[];
  /** Those that pass each view and tab, by `tab \0 view`. */
  byView: Map<string, readonly Todo[]>;
}

// Kept for as long as that list of to-dos is the current one.
const listBases = new WeakMap<readonly Todo[], ListBase>();

function listBaseOf(todos: readonly Todo[]): ListBase {
  const kept = listBases.get(todos);
  if (kept) return kept;
  const live = todos.filter((t) => isLive(t));
  const lookup = lookupOf(live);
  const open = live.filter((t) => !t.done).sort(byOrder);
  const category = new Map(open.map((t) => [t.id, categoryOf(lookup, t)]));
  const base = { lookup, category, open, byView: new Map() };
  listBases.set(todos, base);
  return base;
}

function openOfView(base: ListBase, view: string, tab: ListTab | null): readonly Todo[] {
  const key = `${tab ?? ""}\u0000${view}`;
  let open = base.byView.get(key);
  if (!open) {
    open = base.open.filter((t) => passesView(t, view) && passesTab(base.category.get(t.id)!, tab));
    base.byView.set(key, open);
  }
  return open;
}

export function buildOpenList(input: OpenListInput): OpenList {
  const { todos, view, tab } = input;
  const base = listBaseOf(todos);
  const { lookup } = base;
  // Anything else (the rewind's ghosts) is placed by this call alone.
  const category = new Map<string, Category>();
  const catOf = (t: Todo) => {
    let c = base.category.get(t.id) ?? category.get(t.id);
    if (!c) category.set(t.id, (c = categoryOf(lookup, t)));
    return c;
  };
  const passes = (t: Todo) => passesView(t, view) && passesTab(catOf(t), tab);
  let open = openOfView(base, view, tab);
  const openCount = open.length;

  const q = normaliseQuery(input.query);
  if (q !== "") open = open.filter((t) => searchText(t, input.labels, input.projects).includes(q));

  const added = (input.added ?? []).filter((t) => passes(t) && !open.some((o) => o.id === t.id));
  if (added.length > 0) open = [...open, ...added].sort(byOrder);

  const lockOrder = tab === "todo" && input.sort !== "manual";
  if (tab !== "todo" || q !== "") {
    return { rows: flattenWithSubtasks(open, q === "", input.isExpanded), groups: [], openCount, lockOrder };
  }

  const flat = (list: Todo[]) => flattenWithSubtasks(list, true, input.isExpanded);
  const working = sortTodos(
    open.filter((t) => catOf(t) === "todo"),
    input.sort,
    input.locale,
  );
  const inReview = open.filter((t) => catOf(t) === "review");
  const anchor = (t: Todo) => parentOf(lookup, t) ?? t;
  const blocks = blocksOf(flat(working));

  const rows: ListRow[] = [];
  const groups: ListGroup[] = [];
  const pushGroup = (label: string, members: Block[], extra: Partial<ListGroup> = {}, keepEmpty = false) => {
    if (members.length === 0 && !keepEmpty) return;
    groups.push({ index: rows.length, label, count: members.length, ...extra });
    for (const b of members) rows.push(...b.rows);
  };

  const grouping = effectiveGroup(input.group, view);
  const projectSections = grouping === "none" && view !== ALL_VIEW && view !== UNFILED_VIEW
    ? sectionsOfProject(input.sections, view)
    : [];

  if (grouping === "status") {
    const picks = statusChoices(input.statuses as CustomStatus[]);
    const order = [...picks.filter((p) => p.mark === "in_progress"), ...picks.filter((p) => p.mark === "todo")];
    const byPick = new Map<string, Block[]>(order.map((p) => [p.pick, []]));
    for (const b of blocks) {
      const pick = statusPickOf(anchor(b.head), input.statuses as CustomStatus[]);
      // A parent in a state with no group here (done, say) leaves its sub-task under its own pick.
      const own = statusPickOf(b.head, input.statuses as CustomStatus[]);
      (byPick.get(pick) ?? byPick.get(own) ?? byPick.get("todo"))!.push(b);
    }
    for (const p of order) pushGroup(p.label, byPick.get(p.pick)!);
  } else if (grouping === "project") {
    const byProject = new Map<string, Block[]>(input.projects.map((p) => [p.id, []]));
    const none: Block[] = [];
    for (const b of blocks) {
      const id = anchor(b.head).projectId;
      const list = id ? byProject.get(id) : undefined;
      if (list) list.push(b);
      else none.push(b);
    }
    for (const p of input.projects) pushGroup(p.name, byProject.get(p.id)!, { color: projectColour(p.color) });
    pushGroup("No project", none);
  } else if (projectSections.length > 0) {
    const bySection = new Map<string, Block[]>(projectSections.map((s) => [s.id, []]));
    for (const b of blocks) {
      const section = sectionOf(anchor(b.head), projectSections);
      const list = section ? bySection.get(section.id) : undefined;
      if (list) list.push(b);
      else rows.push(...b.rows);
    }
    for (const s of projectSections) pushGroup(s.name, bySection.get(s.id)!, { sectionId: s.id }, true);
  } else {
    for (const b of blocks) rows.push(...b.rows);
  }

  pushGroup("In review", blocksOf(flat(inReview)));
  return { rows, groups, openCount, lockOrder };
}

// ---- counts for the sidebar ----

export interface ViewCounts {
  all: number;
  unfiled: number;
  /** Open count by project id. */
  open: Map<string, number>;
  /** Done and total over every live to-do of the project, sub-tasks included. */
  progress: Map<string, { done: number; total: number }>;
}

/** One pass over the to-dos: open ones not in the backlog, and each project's progress. */
export function viewCounts(todos: readonly Todo[]): ViewCounts {
  const live = todos.filter((t) => isLive(t));
  const lookup = lookupOf(live);
  const counts: ViewCounts = { all: 0, unfiled: 0, open: new Map(), progress: new Map() };
  for (const t of live) {
    const project = t.projectId ?? null;
    if (project) {
      const p = counts.progress.get(project) ?? { done: 0, total: 0 };
      p.total += 1;
      if (t.done) p.done += 1;
      counts.progress.set(project, p);
    }
    if (t.done || categoryOf(lookup, t) === "backlog") continue;
    counts.all += 1;
    if (project) counts.open.set(project, (counts.open.get(project) ?? 0) + 1);
    else counts.unfiled += 1;
  }
  return counts;
}
