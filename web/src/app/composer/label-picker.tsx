// Finding, toggling, making and editing labels: a searchable list, and an edit page per label.

import { Check, ChevronLeft, Pencil, Plus, Trash2 } from "lucide-react";
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import type { Label } from "../../lib/todo-list";
import { Button } from "../kit/button";
import { ColourPicker } from "../kit/colour-picker";
import { Input } from "../kit/input";
import { LabelChip } from "../list/label-chip";
import "./label-picker.css";

export interface LabelPickerProps {
  labels: readonly Label[];
  /** The ids of the to-do's labels. */
  on: readonly string[];
  onToggle(id: string): void;
  onCreate(name: string): void;
  onRename(id: string, name: string): void;
  onRecolor(id: string, colour: string): void;
  onDelete(id: string): void;
}

const sameName = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

/** The new name to store, or null when the typed one is blank, unchanged or another label's. */
export function renameTo(labels: readonly Label[], label: Label, typed: string): string | null {
  const name = typed.trim();
  if (!name || name === label.name) return null;
  if (labels.some((other) => other.id !== label.id && sameName(other.name, name))) return null;
  return name;
}

export function LabelPicker(props: LabelPickerProps) {
  const [editing, setEditing] = useState<string | null>(null);
  const label = editing ? props.labels.find((l) => l.id === editing) : undefined;
  if (label) return <LabelEdit {...props} label={label} onBack={() => setEditing(null)} />;
  return <LabelList {...props} onEdit={setEditing} />;
}

function LabelList({ labels, on, onToggle, onCreate, onEdit }: LabelPickerProps & { onEdit(id: string): void }) {
  const [query, setQuery] = useState("");
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => field.current?.focus({ preventScroll: true }), []);
  const q = query.trim();
  const shown = labels.filter((l) => l.name.toLowerCase().includes(q.toLowerCase()));
  const exact = q ? labels.find((l) => sameName(l.name, q)) : undefined;

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter" || event.nativeEvent.isComposing || !q) return;
    event.preventDefault();
    if (exact) onToggle(exact.id);
    else onCreate(q);
    setQuery("");
  };

  return (
    <div className="label-picker" data-slot="label-picker">
      <Input
        ref={field}
        className="label-picker-search"
        aria-label="Find or add a label"
        placeholder={labels.length === 0 ? "Name a label" : "Find or add a label"}
        value={query}
        onChange={(event) => setQuery(event.target.value)}
        onKeyDown={onKeyDown}
      />
      <div className="label-picker-list" role="listbox" aria-label="Labels" aria-multiselectable="true">
        {shown.map((l) => {
          const has = on.includes(l.id);
          return (
            <div key={l.id} className="label-picker-item">
              <button
                type="button"
                role="option"
                aria-selected={has}
                className="label-picker-check"
                onClick={() => onToggle(l.id)}
              >
                <LabelChip label={l} />
                {has ? <Check className="label-picker-tick" aria-hidden="true" /> : null}
              </button>
              <button type="button" className="label-picker-edit" aria-label={`Edit ${l.name}`} onClick={() => onEdit(l.id)}>
                <Pencil aria-hidden="true" />
              </button>
            </div>
          );
        })}
        {q && !exact ? (
          <button
            type="button"
            className="label-picker-check label-picker-create"
            onClick={() => {
              onCreate(q);
              setQuery("");
            }}
          >
            <Plus aria-hidden="true" />
            Create “{q}”
          </button>
        ) : null}
        {labels.length === 0 && !q ? <p className="label-picker-empty">No labels yet. Type a name and press Return.</p> : null}
      </div>
    </div>
  );
}

function LabelEdit({ labels, label, onRename, onRecolor, onDelete, onBack }: LabelPickerProps & { label: Label; onBack(): void }) {
  const [name, setName] = useState(label.name);
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    field.current?.focus({ preventScroll: true });
    field.current?.select();
  }, []);

  const apply = () => {
    const next = renameTo(labels, label, name);
    if (next) onRename(label.id, next);
    else setName(label.name);
  };
  const back = () => {
    apply();
    onBack();
  };

  return (
    <div className="label-picker" data-slot="label-picker" data-mode="edit">
      <Button variant="ghost" size="sm" className="label-picker-back" leadingIcon={<ChevronLeft aria-hidden="true" />} onClick={back}>
        Labels
      </Button>
      <Input
        ref={field}
        aria-label="Label name"
        value={name}
        onChange={(event) => setName(event.target.value)}
        onBlur={apply}
        onKeyDown={(event) => {
          if (event.key === "Enter" && !event.nativeEvent.isComposing) {
            event.preventDefault();
            back();
          }
        }}
      />
      <ColourPicker value={label.color} onChange={(colour) => onRecolor(label.id, colour)} />
      <div className="label-picker-preview">
        <LabelChip label={{ ...label, name: name.trim() || label.name }} />
      </div>
      <Button
        variant="destructive"
        size="sm"
        leadingIcon={<Trash2 aria-hidden="true" />}
        onClick={() => {
          onDelete(label.id);
          onBack();
        }}
      >
        Delete label
      </Button>
    </div>
  );
}
