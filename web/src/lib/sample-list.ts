// A ready-made list that shows every part of the document at once, dated relative to the
// moment it is made. Its records carry no `updatedAt`: any real change to one wins a merge.
import { DAY_MS } from "./relative-dates";
import { newId, type Label, type Project, type Repeat, type Todo, type TodoList } from "./todo-list";

// Hosts under the domain reserved for documentation, so the sample never points anywhere real.
const CONTRACT_LINK = "https://files.example.com/contracts/harbour-2026.pdf";
const REVIEW_LINK = "https://review.example.com/harbour/pricing-v2";

interface OpenOptions {
  urgent?: boolean;
  dueAt?: string;
  repeat?: Repeat;
  note?: string;
  review?: { at: string; url: string | null };
  phase?: "backlog" | "in_progress";
  priority?: "high" | "medium" | "low";
  estimate?: number;
  startAt?: string;
  labels?: string[];
}

export function sampleTodoList(): TodoList {
  // One reading of the clock, so every date of the sample agrees with every other.
  const t = Date.now();
  const today = new Date(t);
  const daysAgo = (d: number) => new Date(t - d * DAY_MS).toISOString();
  const day = (n: number, hour: number) =>
    new Date(today.getFullYear(), today.getMonth(), today.getDate() + n, hour, 0, 0, 0).toISOString();

  const label = (name: string, color: string, order: number): Label => ({ id: newId(), name, color, order });
  const labels = [label("Design", "violet", 0), label("Copy", "teal", 1), label("Waiting on client", "orange", 2)];
  const [design, copy, waiting] = labels.map((l) => l.id);

  const project = (name: string, color: string, order: number, description: string): Project => ({
    id: newId(),
    name,
    color,
    order,
    description,
  });
  const projects = [
    project("Lantern", "sky", 0, "The mobile app relaunch — onboarding, settings and the new icon set."),
    project("Harbour", "emerald", 1, "Marketing site and the contract for phase two."),
    project("Portfolio", "violet", 2, "Twelve pieces, one case study, out by the end of the month."),
    project("Studio", "fuchsia", 3, "Prints, reviews and the newsletter."),
    project("Personal", "slate", 4, "Everything that isn't work."),
  ];
  const [lantern, harbour, portfolio, studio, personal] = projects.map((p) => p.id);

  let counter = 0;
  // Top-level sample to-dos carry exactly the fields below; a missing `parentId` reads as none.
  const open = (title: string, projectId: string, o: OpenOptions = {}): Todo => {
    const todo: Record<string, unknown> = {
      id: newId(),
      title,
      projectId,
      urgent: o.urgent ?? false,
      dueAt: o.dueAt ?? null,
      repeat: o.repeat ?? null,
      note: o.note ?? null,
      review: o.review ?? null,
      phase: o.phase ? { is: o.phase, at: daysAgo(1) } : null,
      priority: o.priority ?? null,
    };
    if (o.estimate !== undefined) todo.estimate = o.estimate;
    if (o.startAt !== undefined) todo.startAt = o.startAt;
    if (o.labels !== undefined) todo.labels = o.labels;
    Object.assign(todo, { done: false, completedAt: null, order: counter++, createdAt: daysAgo(3) });
    return todo as unknown as Todo;
  };
  const sub = (parent: Todo, title: string, done = false): Todo => ({
    id: newId(),
    title,
    projectId: parent.projectId,
    parentId: parent.id,
    urgent: false,
    dueAt: null,
    done,
    completedAt: done ? daysAgo(1) : null,
    order: counter++,
    createdAt: daysAgo(3),
  });
  const finished = (title: string, projectId: string, d: number): Todo =>
    ({
      id: newId(),
      title,
      projectId,
      urgent: false,
      dueAt: null,
      done: true,
      completedAt: daysAgo(d),
      order: counter++,
      createdAt: daysAgo(d + 2),
    }) as unknown as Todo;

  // The three parents come first so that they hold orders 0, 1 and 2.
  const onboarding = open("Ship the onboarding rewrite", lantern, { urgent: true });
  const caseStudy = open("Rewrite the case study intro", portfolio, {
    note: "Lead with the colour rule — it's the only part anyone asks about.",
  });
  const icons = open("Icon set for the mobile build", lantern);

  const todos: Todo[] = [
    onboarding,
    sub(onboarding, "Welcome screen copy", true),
    sub(onboarding, "Permission prompts"),
    sub(onboarding, "Skip and resume states"),
    sub(onboarding, "Hand off to QA"),
    open("Send the countersigned contract", harbour, {
      note: `Both copies are in the shared drive:\n${CONTRACT_LINK}\n\nScan the signature page before sending it back.`,
    }),
    open("Empty states for the settings screen", lantern, {
      phase: "in_progress",
      priority: "high",
      labels: [design, copy],
      estimate: 240,
    }),
    open("Review September expenses", personal, { dueAt: day(1, 10) }),
  ];
  todos.push(
    caseStudy,
    sub(caseStudy, "Pull three quotes from the interviews", true),
    sub(caseStudy, "Draft the opening paragraph"),
    open("Design review", studio, { dueAt: day(2, 11), repeat: { every: 1, unit: "week" } }),
    icons,
    sub(icons, "Tab bar glyphs", true),
    sub(icons, "App icon at every size", true),
    sub(icons, "Export the SVG set"),
    open("Second pass on the pricing page", harbour, {
      review: { at: daysAgo(1), url: REVIEW_LINK },
      labels: [design, waiting],
    }),
    open("Call the framer back", personal, { dueAt: day(0, 16) }),
    open("Photograph the new prints", studio, { priority: "low", estimate: 120, startAt: day(4, 0) }),
    open("Cull the archive down to twelve pieces", portfolio, { phase: "backlog" }),
    open("Renew the domain", personal, { repeat: { every: 1, unit: "year" }, dueAt: day(9, 9) }),
    open("Sketch the dashboard layout", lantern, { phase: "backlog", labels: [design] }),
    finished("Export the type specimen", studio, 1),
    finished("Harbour landing page, second draft", harbour, 1),
    finished("Reconcile the invoices", personal, 1),
    finished("Colour audit across both products", lantern, 1),
    finished("Rebuild the portfolio grid", portfolio, 2),
    finished("Studio newsletter for August", studio, 4),
    finished("Review August expenses", personal, 5),
  );

  return { version: 1, projects, labels, todos };
}
