// Labels and sections: small named groupings that to-dos point at by id. A to-do may keep the
// id of a deleted label or a section of another project; readers simply skip those.
import { collectionOf, projectPalette, type Label, type Section, type Todo, type TodoList } from "./todo-list";
import { byOrder, isLive, isObject, nextOrder } from "./todo-tree";

export function liveLabels(doc: TodoList): Label[] {
  return collectionOf<Label>(doc, "labels")
    .filter((l) => isObject(l) && isLive(l))
    .sort(byOrder);
}

function idsOf(todo: Pick<Todo, "labels"> | null | undefined): string[] {
  const ids = todo?.labels;
  return Array.isArray(ids) ? ids : [];
}

export function labelsOf(labels: readonly Label[], todo: Pick<Todo, "labels">): Label[] {
  const ids = new Set(idsOf(todo));
  if (ids.size === 0 || !Array.isArray(labels)) return [];
  return labels.filter((l) => isObject(l) && ids.has(l.id));
}

/** By id first (the assistant and the composer pass ids), then by name ignoring case. */
export function findLabelByName(labels: readonly Label[], text: string): Label | undefined {
  if (typeof text !== "string" || !Array.isArray(labels)) return undefined;
  const t = text.trim();
  const list = labels.filter(isObject);
  const key = t.toLowerCase();
  return list.find((l) => l.id === t) ?? list.find((l) => typeof l.name === "string" && l.name.toLowerCase() === key);
}

/** Steps of 7 through the 16 colours, so labels made one after another look distinct. */
export function labelColourFor(live: readonly Label[]): string {
  const count = Array.isArray(live) ? live.length : 0;
  return projectPalette[(count * 7 + 11) % projectPalette.length].key;
}

export function newLabel(live: readonly Label[], name: string, id: string, now: string, colour?: string): Label {
  const labels = Array.isArray(live) ? live.filter(isObject) : [];
  return {
    id,
    name: typeof name === "string" ? name.trim() : "",
    color: colour ?? labelColourFor(labels),
    order: nextOrder(labels),
    updatedAt: now,
  };
}

export function toggleId(ids: readonly string[] | null | undefined, id: string): string[] {
  const list = Array.isArray(ids) ? ids : [];
  return list.includes(id) ? list.filter((x) => x !== id) : [...list, id];
}

export function liveLabelIds(labels: readonly Label[], ids: readonly string[] | null | undefined): string[] {
  if (!Array.isArray(ids)) return [];
  const known = new Set((Array.isArray(labels) ? labels : []).filter(isObject).map((l) => l.id));
  return ids.filter((id) => known.has(id));
}

export function liveSections(doc: TodoList): Section[] {
  return collectionOf<Section>(doc, "sections")
    .filter((s) => isObject(s) && isLive(s))
    .sort(byOrder);
}

export function sectionsOfProject(sections: readonly Section[], projectId: string | null): Section[] {
  if (projectId == null || !Array.isArray(sections)) return [];
  return sections.filter((s) => isObject(s) && s.projectId === projectId);
}

/** The to-do's section, only while it is live and belongs to the to-do's current project. */
export function sectionOf(todo: Pick<Todo, "sectionId" | "projectId">, sections: readonly Section[]): Section | null {
  if (!todo?.sectionId || !todo.projectId || !Array.isArray(sections)) return null;
  return (
    sections.find((s) => isObject(s) && isLive(s) && s.id === todo.sectionId && s.projectId === todo.projectId) ?? null
  );
}

export function newSection(
  live: readonly Section[],
  projectId: string,
  name: string,
  id: string,
  now: string,
): Section | null {
  if (typeof name !== "string") return null;
  const trimmed = name.trim();
  if (trimmed === "") return null;
  const key = trimmed.toLowerCase();
  const siblings = sectionsOfProject(live, projectId);
  if (siblings.some((s) => typeof s.name === "string" && s.name.toLowerCase() === key)) return null;
  return { id, projectId, name: trimmed, order: nextOrder(siblings), updatedAt: now };
}
