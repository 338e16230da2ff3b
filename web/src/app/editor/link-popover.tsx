// The link of the text at the caret: add, change or remove it.
import { useState, type ReactNode } from "react";
import { Input } from "../kit/input";
import { Popover, PopoverAnchor, PopoverContent } from "../kit/popover";

export interface LinkPopoverProps {
  open: boolean;
  /** The address of the link at the caret when opened, or empty text. */
  initial: string;
  /** Applies the text; false keeps the popover open with the field marked invalid. */
  onApply: (text: string) => boolean;
  onClose: () => void;
  children: ReactNode;
}

/** The button's words for what applying would do. */
export function linkActionLabel(text: string, hadLink: boolean): { label: string; disabled: boolean } {
  if (text.trim() !== "") return { label: hadLink ? "Save link" : "Add link", disabled: false };
  return hadLink ? { label: "Remove link", disabled: false } : { label: "Add link", disabled: true };
}

export function LinkPopover({ open, initial, onApply, onClose, children }: LinkPopoverProps) {
  return (
    <Popover open={open} onOpenChange={(next) => !next && onClose()}>
      <PopoverAnchor asChild>{children}</PopoverAnchor>
      {open && <LinkForm key={initial} initial={initial} onApply={onApply} />}
    </Popover>
  );
}

function LinkForm({ initial, onApply }: { initial: string; onApply: (text: string) => boolean }) {
  const [text, setText] = useState(initial);
  const [invalid, setInvalid] = useState(false);
  const hadLink = initial !== "";
  const action = linkActionLabel(text, hadLink);
  const apply = () => {
    if (action.disabled) return;
    if (!onApply(text)) setInvalid(true);
  };
  return (
    <PopoverContent align="start" className="fr-link-popover" data-slot="link-popover">
      <div className="fr-link-row">
        <Input
          autoFocus
          placeholder="Paste a link"
          aria-label="Link"
          type="url"
          inputMode="url"
          autoCapitalize="off"
          autoCorrect="off"
          spellCheck={false}
          aria-invalid={invalid || undefined}
          value={text}
          onChange={(event) => {
            setText(event.target.value);
            setInvalid(false);
          }}
          onKeyDown={(event) => {
            if (event.key === "Enter" && !event.nativeEvent.isComposing) {
              event.preventDefault();
              apply();
            }
          }}
        />
        <button type="button" className="ln-button ln-button-secondary ln-button-sm" disabled={action.disabled} onClick={apply}>
          {action.label}
        </button>
      </div>
    </PopoverContent>
  );
}
