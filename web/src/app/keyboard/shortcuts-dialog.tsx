// Every shortcut of the main window, by group.

import { Dialog, DialogContent, DialogHeader, DialogTitle } from "../kit/dialog";
import { KeyCombo } from "./key-combo";
import { shortcutTable } from "./shortcut-table";
import "./keyboard.css";

export interface ShortcutsDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
}

export function ShortcutsDialog({ open, onOpenChange }: ShortcutsDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="shortcuts-dialog scroll-thin" style={{ width: 360, maxWidth: "calc(100vw - 32px)" }} aria-describedby={undefined}>
        <DialogHeader>
          <DialogTitle>Keyboard shortcuts</DialogTitle>
        </DialogHeader>
        {shortcutTable.map((group) => (
          <section key={group.name} className="shortcuts-group" aria-label={group.name}>
            <h3 className="shortcuts-group-name">{group.name}</h3>
            <ul className="shortcuts-list">
              {group.entries.map(([keys, description]) => (
                <li key={keys} className="shortcuts-line">
                  <span>{description}</span>
                  <KeyCombo keys={keys} />
                </li>
              ))}
            </ul>
          </section>
        ))}
      </DialogContent>
    </Dialog>
  );
}
