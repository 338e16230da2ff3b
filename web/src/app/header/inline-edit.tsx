import { clsx } from "clsx";
import { useEffect, useRef, useState, type ComponentProps } from "react";

export interface InlineEditProps extends Omit<ComponentProps<"button">, "onChange" | "value"> {
  value: string;
  /** Names the field; the button's title is "Edit <label in lower case>". */
  label: string;
  placeholder?: string;
  onCommit: (text: string) => void;
  /** Cut to two lines instead of one. */
  wrap?: boolean;
  maxLength?: number;
  /** A change starts editing (after New project). */
  editNonce?: number;
}

export function InlineEdit({ value, label, placeholder, onCommit, wrap = false, maxLength, editNonce, className, ...props }: InlineEditProps) {
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState(value);
  const field = useRef<HTMLInputElement>(null);
  const cancelled = useRef(false);

  const start = () => {
    cancelled.current = false;
    setText(value);
    setEditing(true);
  };

  const seen = useRef(editNonce);
  useEffect(() => {
    if (editNonce === undefined || editNonce === seen.current) return;
    seen.current = editNonce;
    start();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [editNonce]);

  useEffect(() => {
    if (!editing) return;
    const id = requestAnimationFrame(() => {
      field.current?.focus();
      field.current?.select();
    });
    return () => cancelAnimationFrame(id);
  }, [editing]);

  if (editing) {
    return (
      <input
        ref={field}
        data-slot="inline-edit-field"
        className={clsx("inline-edit-field", className)}
        aria-label={label}
        placeholder={placeholder}
        value={text}
        maxLength={maxLength}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            event.currentTarget.blur();
          } else if (event.key === "Escape") {
            event.preventDefault();
            event.stopPropagation();
            cancelled.current = true;
            setEditing(false);
          }
        }}
        onBlur={() => {
          setEditing(false);
          if (cancelled.current) return;
          const next = text.trim();
          if (next !== value) onCommit(next);
        }}
      />
    );
  }

  return (
    <button
      type="button"
      data-slot="inline-edit"
      data-wrap={wrap ? "" : undefined}
      data-empty={value ? undefined : ""}
      className={clsx("inline-edit", className)}
      title={`Edit ${label.toLowerCase()}`}
      onClick={start}
      {...props}
    >
      {value || placeholder}
    </button>
  );
}
