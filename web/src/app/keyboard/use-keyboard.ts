// Installs the main window's one key handler on the window and carries out what it decides.

import { useEffect, useRef } from "react";
import { isTextEntry } from "../kit/editable";
import { keyAction, type KeyAction, type KeyContext } from "./key-rules";

export interface KeyboardDeps {
  context(): KeyContext;
  run(action: KeyAction): void;
}

const EDITOR = '[data-slot="description-editor"], .milkdown, .ProseMirror';
const COVERS = '[role="menu"], [role="listbox"], [data-slot="popover-content"], [data-radix-popper-content-wrapper], [role="dialog"], [role="alertdialog"]';

/** A menu, a popover or any dialog drawn over the window. */
export function somethingCovers(doc: Document = document): boolean {
  return doc.querySelector(COVERS) !== null;
}

export function useKeyboard(deps: KeyboardDeps): void {
  const latest = useRef(deps);
  latest.current = deps;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented) return;
      const target = event.target;
      const action = keyAction(
        {
          key: event.key,
          code: event.code,
          mod: event.ctrlKey || event.metaKey,
          alt: event.altKey,
          shift: event.shiftKey,
          repeat: event.repeat,
          typing: isTextEntry(target),
          inEditor: target instanceof Element && target.closest(EDITOR) !== null,
        },
        latest.current.context(),
      );
      if (!action) return;
      event.preventDefault();
      latest.current.run(action);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}

