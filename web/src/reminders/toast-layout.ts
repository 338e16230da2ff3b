// What the native side needs to size, place and glass the toast window: the stack's height
// and each card's rectangle in window points, plus the cards' corner radius.

export interface Card {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface ToastLayout {
  height: number;
  cards: Card[];
  radius: number;
}

function cornerRadius(card: Element): number {
  // The computed corner may be one or two lengths ("16px" or "16px 12px"); the first is horizontal.
  const match = /^(\d+(?:\.\d+)?)px/.exec(getComputedStyle(card).borderTopLeftRadius.trim());
  return match ? Number(match[1]) : 0;
}

/** Measures the stack; an empty list reports height 0, which hides the window. */
export function measureToastLayout(stack: HTMLElement, hasToasts: boolean): ToastLayout {
  const height = hasToasts ? Math.ceil(stack.getBoundingClientRect().height) : 0;
  const elements = Array.from(stack.querySelectorAll(".toast"));
  const cards = elements.map((element) => {
    const rect = element.getBoundingClientRect();
    return { x: rect.left, y: rect.top, w: rect.width, h: rect.height };
  });
  const radius = elements.length > 0 ? cornerRadius(elements[0]) : 0;
  return { height, cards, radius };
}

export function sameLayout(a: ToastLayout | null, b: ToastLayout): boolean {
  if (!a || a.height !== b.height || a.radius !== b.radius || a.cards.length !== b.cards.length) return false;
  return a.cards.every((card, i) => {
    const other = b.cards[i];
    return card.x === other.x && card.y === other.y && card.w === other.w && card.h === other.h;
  });
}
