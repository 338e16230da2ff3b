// The five tools every request offers, as the providers are told of them. The `due`
// descriptions name the request's zone, so the definitions are built per request.

export type ToolName = "add_task" | "update_task" | "complete_task" | "delete_task" | "create_project";

export interface JsonSchemaProperty {
  type: "string" | "boolean" | "array";
  enum?: string[];
  items?: { type: "string" };
  description?: string;
}

export interface ToolDefinition {
  name: ToolName;
  title: string;
  description: string;
  inputSchema: {
    type: "object";
    properties: Record<string, JsonSchemaProperty>;
    required: string[];
    additionalProperties: false;
  };
  annotations: { readOnlyHint: boolean; destructiveHint: boolean; idempotentHint: boolean };
}

export const toolNames: readonly ToolName[] = ["add_task", "update_task", "complete_task", "delete_task", "create_project"];

export const priorityValues = ["urgent", "high", "medium", "low", "none"] as const;
export const offeredStatuses = ["backlog", "todo", "in_progress", "in_review", "cancelled"] as const;
export const repeatValues = ["never", "daily", "weekly", "fortnightly", "monthly", "yearly"] as const;
export const colourValues = [
  "red", "orange", "peach", "yellow", "lime", "emerald", "teal", "cyan",
  "sky", "blue", "indigo", "violet", "purple", "fuchsia", "pink", "slate",
] as const;

const statusHelp =
  "backlog: set aside for later, out of the way. todo: the default. in_progress: being worked on. in_review: sent to someone else to look at (a client, a team) and waiting on them.";
const priorityHelp =
  "urgent: the user sees it as a red row, so only when asked or clearly implied. high, medium, low: how much it matters. none: the default.";
const labelsHelp =
  "Label names: what kind of thing it is, across projects (Design, Bug, Waiting on client). Use one that exists where it fits; a name that doesn't exist yet makes a new label.";
const dueHelp = (tz: string) => `Local date-time in ${tz}, like 2026-10-28T15:00, or a date like 2026-10-28 (which means 9:00 AM).`;
const project: JsonSchemaProperty = { type: "string", description: 'Project name (any case) or id. "none" means no project.' };

const text = (description?: string): JsonSchemaProperty => (description === undefined ? { type: "string" } : { type: "string", description });
const choice = (values: readonly string[], description?: string): JsonSchemaProperty => ({
  type: "string",
  enum: [...values],
  ...(description === undefined ? {} : { description }),
});
const names = (description: string): JsonSchemaProperty => ({ type: "array", items: { type: "string" }, description });

function schema(properties: Record<string, JsonSchemaProperty>, required: string[]): ToolDefinition["inputSchema"] {
  return { type: "object", properties, required, additionalProperties: false };
}

export function toolDefinitions(tz: string): ToolDefinition[] {
  return [
    {
      name: "add_task",
      title: "Add a task",
      description:
        "Add a to-do. It goes to the top of the list. Give parent_id to add a sub-task under an existing task (one level only), or subtasks to add a task with a checklist in one go.",
      inputSchema: schema(
        {
          title: text("Short, in the user's words."),
          project,
          status: choice(offeredStatuses, "Where it starts. Leave it out for todo. " + statusHelp),
          priority: choice(priorityValues, priorityHelp),
          due: text("When to remind. " + dueHelp(tz)),
          repeat: choice(repeatValues, "Makes it recurring; implies a due date (tomorrow 9:00 AM if none)."),
          note: text("The description: extra detail or a link. Markdown is shown formatted (lists, checkboxes, links)."),
          labels: names(labelsHelp),
          parent_id: text("Add as a sub-task of this task."),
          subtasks: names("Sub-task titles to create under the new task, in order."),
        },
        ["title"],
      ),
      annotations: { readOnlyHint: false, destructiveHint: false, idempotentHint: false },
    },
    {
      name: "update_task",
      title: "Change a task",
      description:
        "Change a task's title, project, status, priority, labels, due date, repeat or note. Only the fields given change. A sub-task moved to another project on its own leaves its parent. To finish a task use complete_task.",
      inputSchema: schema(
        {
          id: text(),
          title: text(),
          project,
          priority: choice(priorityValues, priorityHelp),
          due: text(dueHelp(tz) + " Empty string clears it (and any repeat)."),
          repeat: choice(repeatValues, '"never" stops it repeating.'),
          note: text("Replaces the description (Markdown is shown formatted). Empty string clears it."),
          status: choice(offeredStatuses, statusHelp + " A task back from review, with the user again, is in_progress."),
          review_link: text(
            "What was sent for review: a prototype or doc link. Giving one also puts the task in_review. Empty string clears it.",
          ),
          add_labels: names("Labels to put on it. " + labelsHelp),
          remove_labels: names("Labels to take off it, by name."),
        },
        ["id"],
      ),
      annotations: { readOnlyHint: false, destructiveHint: false, idempotentHint: true },
    },
    {
      name: "complete_task",
      title: "Complete a task",
      description:
        "Mark a task done (or, with done: false, open again). Finishing a task finishes its open sub-tasks too. A recurring task comes back with its next due date.",
      inputSchema: schema({ id: text(), done: { type: "boolean", description: "Default true." } }, ["id"]),
      annotations: { readOnlyHint: false, destructiveHint: false, idempotentHint: true },
    },
    {
      name: "delete_task",
      title: "Delete a task",
      description: "Delete a task and its sub-tasks. Confirm with the user first. It can be put back from Quorbel's Done tab.",
      inputSchema: schema({ id: text() }, ["id"]),
      annotations: { readOnlyHint: false, destructiveHint: true, idempotentHint: true },
    },
    {
      name: "create_project",
      title: "Create a project",
      description: "Make a new project to file tasks under.",
      inputSchema: schema(
        { name: text(), description: text("What it's for, in a line."), color: choice(colourValues) },
        ["name"],
      ),
      annotations: { readOnlyHint: false, destructiveHint: false, idempotentHint: false },
    },
  ];
}

export function isOfferedTool(name: unknown): name is ToolName {
  return typeof name === "string" && (toolNames as readonly string[]).includes(name);
}
