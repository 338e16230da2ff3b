// Web links inside notes and titles, and the review link of a to-do in review.
import type { Todo, TodoReview } from "./todo-list";

// A link starts at a word boundary; quotes and angle brackets end it, as they do in prose.
const LINK = /\b(?:https?:\/\/|www\.)[^\s<>"']+/gi;
const TRAILING = /[.,;:!?)\]}>'"]+$/;
const HOST = /^[\p{L}\p{N}_-]+(?:\.[\p{L}\p{N}_-]+)+(?::\d+)?(?:[/?#]\S*)?$/u;

function withScheme(link: string): string {
  return /^www\./i.test(link) ? "https://" + link : link;
}

function cleanLink(match: string): string {
  return withScheme(match.replace(TRAILING, ""));
}

export function firstLinkIn(text: string | null | undefined): string | null {
  if (typeof text !== "string") return null;
  const m = new RegExp(LINK.source, "i").exec(text);
  return m ? cleanLink(m[0]) : null;
}

/** null for empty text, the link for text that is one, undefined for text that is not. */
export function normaliseLink(text: string): string | null | undefined {
  if (typeof text !== "string") return undefined;
  const t = text.trim();
  if (t === "") return null;
  if (/\s/.test(t)) return firstLinkIn(t) ?? undefined;
  if (/^https?:\/\/\S+$/i.test(t)) return t;
  if (/^www\./i.test(t) || HOST.test(t)) return "https://" + t;
  return undefined;
}

export interface LinkSegment {
  text: string;
  url: string | null;
}

export function splitLinks(text: string): LinkSegment[] {
  if (typeof text !== "string" || text === "") return [];
  const out: LinkSegment[] = [];
  let carry = "";
  let last = 0;
  for (const m of text.matchAll(LINK)) {
    const plain = carry + text.slice(last, m.index);
    if (plain) out.push({ text: plain, url: null });
    const trimmed = m[0].replace(TRAILING, "");
    carry = m[0].slice(trimmed.length);
    out.push({ text: trimmed, url: withScheme(trimmed) });
    last = m.index + m[0].length;
  }
  const rest = carry + text.slice(last);
  if (rest) out.push({ text: rest, url: null });
  return out;
}

export function isInReview(todo: Pick<Todo, "review" | "done">): boolean {
  return todo?.review != null && !todo.done;
}

export function reviewRecord(todo: Pick<Todo, "review">, link: string | null, now: string): TodoReview {
  const at = todo?.review?.at;
  return { at: typeof at === "string" && at !== "" ? at : now, url: link };
}
