// Puts a to-do in review with an optional link, or adds or changes the link of one in review.

import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import type { Todo } from "../../lib/todo-list";
import { Button } from "../kit/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "../kit/dialog";
import { Keycap } from "../kit/keycap";
import { BottomSheet } from "../list/bottom-sheet";
import { useTouchLayout } from "../list/use-touch-layout";
import { NOT_A_LINK, reviewLinkFrom, reviewLinkOf, reviewTexts } from "./review-link";
import "./review.css";

export interface ReviewLinkDialogProps {
  todo: Todo | null;
  onSubmit(todo: Todo, url: string | null): void;
  onClose(): void;
}

export function ReviewLinkDialog({ todo, onSubmit, onClose }: ReviewLinkDialogProps) {
  const touch = useTouchLayout();
  // Keeps showing the last to-do while it closes.
  const [shown, setShown] = useState<Todo | null>(todo);
  const [text, setText] = useState(() => (todo ? reviewLinkOf(todo) : ""));
  const [error, setError] = useState(false);
  const field = useRef<HTMLInputElement>(null);
  const errorId = useId();
  if (todo && todo.id !== shown?.id) {
    setShown(todo);
    setText(reviewLinkOf(todo));
    setError(false);
  }
  const open = todo !== null;

  useEffect(() => {
    if (!open || !touch) return;
    // The sheet focuses itself first; the field takes it once the sheet is up.
    const timer = setTimeout(() => field.current?.focus(), 0);
    return () => clearTimeout(timer);
  }, [open, touch]);

  if (!shown) return null;
  const texts = reviewTexts(shown);
  const confirm = () => {
    const url = reviewLinkFrom(text);
    if (url === undefined) {
      setError(true);
      return;
    }
    onSubmit(shown, url);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter" || event.nativeEvent.isComposing) return;
    event.preventDefault();
    confirm();
  };

  const body = (
    <div className="review-field">
      <input
        ref={field}
        data-slot="input"
        type="url"
        inputMode="url"
        autoFocus={!touch}
        placeholder="Prototype or doc link (optional)"
        aria-label="Review link"
        aria-invalid={error || undefined}
        aria-describedby={error ? errorId : undefined}
        autoCapitalize="none"
        autoCorrect="off"
        spellCheck={false}
        value={text}
        onChange={(event) => {
          setText(event.target.value);
          setError(false);
        }}
        onKeyDown={onKeyDown}
      />
      {error ? (
        <p id={errorId} className="review-error" role="alert">
          {NOT_A_LINK}
        </p>
      ) : null}
    </div>
  );

  if (touch) {
    return (
      <BottomSheet
        open={open}
        title={texts.title}
        caption={<span className="review-caption">{shown.title}</span>}
        onClose={onClose}
        footer={
          <div className="review-footer review-footer-touch">
            <Button variant="ghost" onClick={onClose}>
              Cancel
            </Button>
            <Button onClick={confirm}>{texts.confirm}</Button>
          </div>
        }
      >
        {body}
      </BottomSheet>
    );
  }
  return (
    <Dialog open={open} onOpenChange={(next) => !next && onClose()}>
      <DialogContent className="review-dialog" style={{ width: 380, maxWidth: "calc(100vw - 32px)" }} data-testid="review-dialog">
        <DialogHeader>
          <DialogTitle>{texts.title}</DialogTitle>
          <DialogDescription className="review-todo-title">{shown.title}</DialogDescription>
        </DialogHeader>
        {body}
        <DialogFooter className="review-footer">
          <Button variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button onClick={confirm} trailingIcon={<Keycap aria-hidden="true">↵</Keycap>}>
            {texts.confirm}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
