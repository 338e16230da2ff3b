// The note as rich text: the editor's chunk loads on first show; until then a box of the
// editor's height holds its place, so the rows below don't jump.
import { Suspense, type Ref } from "react";
import { LazyDescription } from "../editor/load-description";
import type { NoteHandle } from "./todo-form";

export function DescriptionField({
  value,
  onChange,
  placeholder,
  noteRef,
  autoFocus = false,
}: {
  value: string;
  onChange: (markdown: string) => void;
  placeholder?: string;
  noteRef?: Ref<NoteHandle>;
  autoFocus?: boolean;
}) {
  return (
    <Suspense fallback={<div className="fr-description-pending" data-slot="description-pending" aria-hidden />}>
      <LazyDescription ref={noteRef} value={value} onChange={onChange} placeholder={placeholder} autoFocus={autoFocus} />
    </Suspense>
  );
}
