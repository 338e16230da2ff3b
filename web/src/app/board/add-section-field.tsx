// "Add section" under a project's list: a button that becomes a name field.

import { Plus } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Button } from "../kit/button";

export interface AddSectionFieldProps {
  /** Whether the section was added. */
  onAdd(name: string): boolean;
}

export function AddSectionField({ onAdd }: AddSectionFieldProps) {
  const [open, setOpen] = useState(false);
  const [text, setText] = useState("");
  const field = useRef<HTMLInputElement>(null);
  // Enter and Escape close the field themselves; the blur that follows must not add again.
  const closing = useRef(false);

  useEffect(() => {
    if (open) field.current?.focus();
  }, [open]);

  const close = () => {
    closing.current = true;
    setText("");
    setOpen(false);
  };

  if (!open) {
    return (
      <div data-slot="add-section" className="add-section">
        <Button
          variant="ghost"
          size="sm"
          leadingIcon={<Plus />}
          onClick={() => {
            closing.current = false;
            setOpen(true);
          }}
        >
          Add section
        </Button>
      </div>
    );
  }
  return (
    <div data-slot="add-section" className="add-section">
      <input
        ref={field}
        data-slot="input"
        className="add-section-field"
        aria-label="Section name"
        placeholder="Section name"
        value={text}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={(event) => {
          // Keys typed here are the field's, never the window's shortcuts.
          event.stopPropagation();
          if (event.key === "Escape") {
            event.preventDefault();
            close();
          } else if (event.key === "Enter" && !event.nativeEvent.isComposing) {
            event.preventDefault();
            if (text.trim() === "") close();
            else if (onAdd(text)) close();
          }
        }}
        onBlur={() => {
          if (closing.current) return;
          if (text.trim() !== "") onAdd(text);
          close();
        }}
      />
    </div>
  );
}
