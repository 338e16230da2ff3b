// A one-line field that adds a to-do to the view. The composer with typed marks replaces it.

import { useEffect, useRef, useState, type FormEvent } from "react";
import { Button } from "../kit/button";
import { Input } from "../kit/input";

export function AddField({
  projectId,
  focusCount,
  onAdd,
}: {
  projectId: string | null;
  focusCount: number;
  onAdd: (fields: { title: string; projectId: string | null; urgent: false; dueAt: null }) => void;
}) {
  const [text, setText] = useState("");
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (focusCount > 0) field.current?.focus();
  }, [focusCount]);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const title = text.trim();
    if (!title) return;
    onAdd({ title, projectId, urgent: false, dueAt: null });
    setText("");
  };
  return (
    <form className="add-field" onSubmit={submit}>
      <Input
        ref={field}
        data-testid="todo-input"
        aria-label="New to-do"
        placeholder="Add a to-do…"
        value={text}
        onChange={(event) => setText(event.target.value)}
      />
      <Button type="submit" data-testid="todo-add">
        Add
      </Button>
    </form>
  );
}
