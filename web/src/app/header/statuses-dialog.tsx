// The user's own statuses between the built-in ones: rename, say which built-in one each
// behaves like, delete, and add.

import { Trash2 } from "lucide-react";
import { useState } from "react";
import type { BuiltInStatus, CustomStatus } from "../../lib/todo-list";
import { newCustomStatus } from "../../lib/todo-status";
import { Button } from "../kit/button";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "../kit/dialog";
import { StatusSelect } from "./status-select";
import "./header.css";

export interface StatusesDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Live custom statuses by order. */
  statuses: readonly CustomStatus[];
  onAdd: (name: string, like: BuiltInStatus) => boolean;
  onUpdate: (id: string, fields: Partial<CustomStatus>) => void;
  onDelete: (id: string) => void;
}

/**
 * The name a rename stores, or null to put the old one back. A rename follows the rules of a
 * new status, so it can't take the name of another status either.
 */
export function renamedStatus(statuses: readonly CustomStatus[], status: CustomStatus, typed: string): string | null {
  const others = statuses.filter((s) => s.id !== status.id);
  const made = newCustomStatus(others, typed, status.like, status.id, "");
  return made && made.name !== status.name ? made.name : null;
}

function NameField({ status, statuses, onUpdate }: { status: CustomStatus; statuses: readonly CustomStatus[]; onUpdate: StatusesDialogProps["onUpdate"] }) {
  const [text, setText] = useState(status.name);
  return (
    <input
      className="statuses-name"
      data-slot="input"
      aria-label={`Name of ${status.name}`}
      maxLength={32}
      value={text}
      onChange={(event) => setText(event.target.value)}
      onKeyDown={(event) => {
        if (event.key === "Enter") {
          event.preventDefault();
          event.currentTarget.blur();
        }
      }}
      onBlur={() => {
        const name = renamedStatus(statuses, status, text);
        if (name) onUpdate(status.id, { name });
        setText(name ?? status.name);
      }}
    />
  );
}

export function StatusesDialog({ open, onOpenChange, statuses, onAdd, onUpdate, onDelete }: StatusesDialogProps) {
  const [name, setName] = useState("");
  const [like, setLike] = useState<BuiltInStatus>("in_progress");
  const [refused, setRefused] = useState(false);
  const add = () => {
    if (name.trim() === "") return;
    if (onAdd(name, like)) {
      setName("");
      setRefused(false);
    } else setRefused(true);
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="statuses-dialog" style={{ width: 480, maxWidth: "calc(100vw - 32px)" }}>
        <DialogHeader>
          <DialogTitle>Statuses</DialogTitle>
          <DialogDescription>
            Backlog, To do, In progress, In review, Done and Cancelled are always there. Add your own between them, such as
            Blocked or Waiting, and say which one each behaves like.
          </DialogDescription>
        </DialogHeader>
        {statuses.length === 0 ? (
          <p className="statuses-none">No statuses of your own yet.</p>
        ) : (
          <ul className="statuses-list">
            {statuses.map((status) => (
              <li key={status.id} className="statuses-row">
                <NameField key={status.name} status={status} statuses={statuses} onUpdate={onUpdate} />
                <StatusSelect
                  aria-label={`${status.name} behaves like`}
                  value={status.like}
                  onValueChange={(value) => onUpdate(status.id, { like: value })}
                />
                <Button
                  variant="ghost"
                  size="icon-sm"
                  aria-label={`Delete ${status.name}`}
                  title="Delete: its tasks go back to the status it behaves like"
                  onClick={() => onDelete(status.id)}
                >
                  <Trash2 />
                </Button>
              </li>
            ))}
          </ul>
        )}
        <div className="statuses-new">
          <span className="statuses-label">New status</span>
          <div className="statuses-row">
            <input
              className="statuses-name"
              data-slot="input"
              placeholder="Blocked, Waiting…"
              aria-label="New status name"
              maxLength={32}
              value={name}
              onChange={(event) => {
                setName(event.target.value);
                setRefused(false);
              }}
              onKeyDown={(event) => {
                if (event.key === "Enter") {
                  event.preventDefault();
                  add();
                }
              }}
            />
            <StatusSelect aria-label="Behaves like" value={like} onValueChange={setLike} />
            <Button size="sm" disabled={name.trim() === ""} onClick={add}>
              Add status
            </Button>
          </div>
          {refused ? (
            <p role="alert" className="statuses-refused">
              There's already a status with that name.
            </p>
          ) : null}
        </div>
      </DialogContent>
    </Dialog>
  );
}
