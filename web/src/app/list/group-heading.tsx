import { Trash2 } from "lucide-react";
import { useEffect, useRef, useState, type Ref } from "react";
import type { ListGroup } from "./open-list-builder";

/** A group's heading; a section's label renames in place and the section can be deleted. */
export function GroupHeading({
  group,
  first,
  onRename,
  onDelete,
  ref,
  "data-index": index,
}: {
  ref?: Ref<HTMLLIElement>;
  "data-index"?: number;
  group: ListGroup;
  first: boolean;
  onRename?: (sectionId: string, name: string) => void;
  onDelete?: (sectionId: string) => void;
}) {
  const [editing, setEditing] = useState(false);
  const field = useRef<HTMLInputElement>(null);
  const cancelled = useRef(false);
  const sectionId = group.sectionId;
  const canRename = !!sectionId && !!onRename;

  useEffect(() => {
    if (!editing) return;
    cancelled.current = false;
    field.current?.focus();
    field.current?.select();
  }, [editing]);

  const leave = () => {
    const text = field.current?.value ?? "";
    setEditing(false);
    if (!cancelled.current && sectionId && onRename) onRename(sectionId, text);
  };

  return (
    <li
      ref={ref}
      data-index={index}
      className="group-heading"
      data-slot="group-heading"
      data-first={first ? "" : undefined}
      role="presentation"
    >
      {group.color ? <span className="group-dot" style={{ background: group.color }} aria-hidden="true" /> : null}
      {editing ? (
        <input
          ref={field}
          className="group-rename"
          aria-label="Section name"
          defaultValue={group.label}
          onBlur={leave}
          onKeyDown={(event) => {
            // Typing here never reaches the window's shortcuts.
            event.stopPropagation();
            if (event.key === "Enter") {
              event.preventDefault();
              field.current?.blur();
            } else if (event.key === "Escape") {
              event.preventDefault();
              cancelled.current = true;
              field.current?.blur();
            }
          }}
        />
      ) : canRename ? (
        <button type="button" className="group-label" title="Rename section" onClick={() => setEditing(true)}>
          {group.label}
        </button>
      ) : (
        <span className="group-label">{group.label}</span>
      )}
      {editing ? null : <span className="group-count">{group.count}</span>}
      {sectionId && onDelete && !editing ? (
        <button
          type="button"
          className="group-delete"
          aria-label={`Delete section ${group.label}`}
          title="Delete section. Its to-dos stay."
          onClick={() => onDelete(sectionId)}
        >
          <Trash2 aria-hidden="true" />
        </button>
      ) : null}
    </li>
  );
}
