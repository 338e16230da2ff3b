/** Whether typing into this element writes text: an input, a text area or editable content. */
export function isTextEntry(node: EventTarget | null): boolean {
  if (!(node instanceof Element)) return false;
  if (node instanceof HTMLInputElement || node instanceof HTMLTextAreaElement) return true;
  // Checked by attribute as well: not every engine (nor jsdom) reports isContentEditable.
  return (
    (node as HTMLElement).isContentEditable === true ||
    node.closest('[contenteditable]:not([contenteditable="false"])') !== null
  );
}
