// How the note's text is written as Markdown: plain where the user typed plain text, escaped
// just enough that reading it back gives the same document.
import type { Options } from "remark-stringify";

type Handlers = NonNullable<Options["handlers"]>;
type Handler = NonNullable<Handlers["text"]>;
type MdNode = { type: string; value?: string; url?: string; title?: string | null; children?: MdNode[]; depth?: number };

const WORD = /[\p{L}\p{N}]/u;
const ENTITY_LIKE = /^&(?:#\d+|#x[0-9a-f]+|[a-z][a-z0-9]*);/i;

/** The inline escapes: backslashes where a character would start markup, entities for HTML. */
export function escapeMarkdownText(text: string): string {
  let out = "";
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    switch (c) {
      case "\\":
      case "`":
      case "*":
      case "~":
      case "[":
        out += "\\" + c;
        break;
      case "_": {
        const between = i > 0 && i < text.length - 1 && WORD.test(text[i - 1]) && WORD.test(text[i + 1]);
        out += between ? "_" : "\\_";
        break;
      }
      case "&":
        out += ENTITY_LIKE.test(text.slice(i)) ? "&amp;" : "&";
        break;
      case "<":
        out += /[A-Za-z/!?]/.test(text[i + 1] ?? "") ? "&lt;" : "<";
        break;
      case ">":
        out += i === 0 ? "&gt;" : ">";
        break;
      default:
        out += c;
    }
  }
  return out;
}

/** Whether a link's text is its own address as a reader would find it unmarked. */
export function isBareAutolink(text: string, address: string): boolean {
  if (!text || /\s/.test(text) || /[?!.,:;*_~)'"]$/.test(text)) return false;
  if (/^https?:\/\//i.test(text)) return text === address;
  if (/^www\./i.test(text)) return address === `http://${text}` || address === `https://${text}`;
  if (/^[^\s@]+@[^\s@]+\.[A-Za-z]{2,}$/.test(text)) return address === `mailto:${text}`;
  return false;
}

// What a line must not start with once written, or it reads back as another block: a list
// item, a heading, a setext underline, a rule, a quote or a table row. Leading white space is
// dropped (or read as code) by readers, so its first character becomes an entity.
function escapeLineStart(written: string): string {
  const space = /^[ \t]/.exec(written);
  if (space) return (space[0] === " " ? "&#32;" : "&#9;") + written.slice(1);
  const ordered = /^(\d{1,9})([.)])(?=[ \t]|$)/.exec(written);
  if (ordered) return `${ordered[1]}\\${ordered[2]}${written.slice(ordered[0].length)}`;
  if (/^-(?=[ \t-]|$)/.test(written)) return "\\" + written;
  if (/^\+(?=[ \t]|$)/.test(written)) return "\\" + written;
  if (/^#(?=[ \t#]|$)/.test(written)) return "\\" + written;
  if (/^=/.test(written)) return "\\" + written;
  if (/^\|/.test(written)) return "\\" + written;
  if (/^:(?=-)/.test(written)) return "\\" + written;
  return written;
}

function isLineStart(parent: MdNode | undefined, node: MdNode): boolean {
  if (!parent?.children) return false;
  const index = parent.children.indexOf(node);
  if (index === 0) return parent.type === "paragraph" || parent.type === "heading" || parent.type === "tableCell";
  return parent.children[index - 1]?.type === "break";
}

function plainText(node: MdNode): string {
  if (typeof node.value === "string") return node.value;
  return (node.children ?? []).map(plainText).join("");
}

const text: Handler = (node, parent, state) => {
  const value = (node as MdNode).value ?? "";
  const inLink = state.stack.includes("link");
  const lines = value.split("\n").map((line, i) => {
    let written = escapeMarkdownText(line);
    if (inLink) written = written.replace(/]/g, "\\]");
    if (i > 0 || isLineStart(parent as MdNode | undefined, node as MdNode)) written = escapeLineStart(written);
    return written;
  });
  let out = lines.join("\n");
  // A heading's closing run of "#" is dropped on reading; keep a typed one as text.
  const p = parent as MdNode | undefined;
  if (p?.type === "heading" && p.children?.at(-1) === node) {
    out = out.replace(/(^|[ \t])(#+[ \t]*)$/, (_all, lead: string, run: string) => `${lead}\\${run}`);
  }
  return out;
};

// Single line breaks are line breaks here, so a hard break is written as a plain one.
const hardBreak: Handler = () => "\n";

const link: Handler = (node, _parent, state, info) => {
  const n = node as MdNode;
  const label = plainText(n);
  const onlyText = (n.children ?? []).every((child) => child.type === "text");
  if (!n.title && onlyText && isBareAutolink(label, n.url ?? "")) return label;
  const exit = state.enter("link");
  const inner = state.enter("label");
  const tracker = state.createTracker(info);
  let value = tracker.move("[");
  value += tracker.move(state.containerPhrasing(n as never, { before: value, after: "]", ...tracker.current() }));
  value += tracker.move("](");
  inner();
  const url = n.url ?? "";
  value += /[\s()<>]/.test(url) || url === "" ? `<${url.replace(/[<>\\]/g, "\\$&")}>` : url.replace(/\\/g, "\\\\");
  if (n.title) value += ` "${n.title.replace(/["\\]/g, "\\$&")}"`;
  value += ")";
  exit();
  return value;
};

export const markdownHandlers: Handlers = { text, break: hardBreak, link };

type Tree = MdNode & { position?: { start: { offset?: number } } };

/**
 * Reading: a literal "www." address gets https, the scheme the editor gives a typed one,
 * so an address written bare reads back as the same link.
 */
export function httpsForBareWww() {
  return (tree: Tree) => {
    const walk = (node: Tree) => {
      if (node.type === "link" && node.url?.startsWith("http://www.")) {
        const child = node.children?.[0] as Tree | undefined;
        const literal = child?.position?.start.offset !== undefined && child.position.start.offset === node.position?.start.offset;
        if (literal && plainText(node) === node.url.slice("http://".length)) node.url = "https://" + node.url.slice("http://".length);
      }
      node.children?.forEach((child) => walk(child as Tree));
    };
    walk(tree);
  };
}

/** Reading: every single line break is a hard break, never a soft one shown as a space. */
export function lineBreaksAreBreaks() {
  return (tree: Tree) => {
    const walk = (node: Tree & { data?: Record<string, unknown> }) => {
      if (node.type === "break" && node.data?.isInline) node.data = { ...node.data, isInline: false };
      node.children?.forEach((child) => walk(child as Tree));
    };
    walk(tree);
  };
}
