import { Check } from "lucide-react";
import type { ReactNode } from "react";
import type { Todo } from "../../lib/todo-list";
import { priorityChoiceOf, priorityChoices, statusChoices, statusPickOf, type PriorityChoice } from "../../lib/todo-status";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "../kit/dropdown-menu";
import { Popover, PopoverAnchor, PopoverContent } from "../kit/popover";
import { useStatuses } from "../root/contexts";
import { PriorityMark } from "./priority-mark";
import { statusPickText } from "./row-action-sheet";
import { StatusMark } from "./status-mark";

export type RowPickerKind = "status" | "priority" | "labels";

/** The picker a key opens on the selected row, anchored at the row's lower left. */
export function RowPicker({
  todo,
  kind,
  onClose,
  onSetStatus,
  onSetPriority,
  labelPicker,
}: {
  todo: Todo;
  kind: RowPickerKind;
  onClose(): void;
  onSetStatus?: (todo: Todo, pick: string) => void;
  onSetPriority?: (todo: Todo, priority: PriorityChoice) => void;
  labelPicker?: (todo: Todo) => ReactNode;
}) {
  const { customs } = useStatuses();
  const anchor = <span className="row-picker-anchor" aria-hidden="true" />;
  const keepFocus = (event: Event) => event.preventDefault();
  if (kind === "labels") {
    return (
      <Popover open onOpenChange={(open) => !open && onClose()}>
        <PopoverAnchor asChild>{anchor}</PopoverAnchor>
        <PopoverContent align="start" data-testid="row-picker" onCloseAutoFocus={keepFocus}>
          {labelPicker?.(todo)}
        </PopoverContent>
      </Popover>
    );
  }
  const items =
    kind === "status"
      ? statusChoices(customs).map((choice) => ({
          key: choice.pick,
          mark: <StatusMark status={choice.mark} />,
          text: statusPickText(choice, todo),
          current: choice.pick === statusPickOf(todo, customs),
          run: () => onSetStatus?.(todo, choice.pick),
        }))
      : priorityChoices.map((choice) => ({
          key: choice.value,
          mark: <PriorityMark priority={choice.value} />,
          text: choice.label,
          current: choice.value === priorityChoiceOf(todo),
          run: () => onSetPriority?.(todo, choice.value),
        }));
  return (
    <DropdownMenu open modal={false} onOpenChange={(open) => !open && onClose()}>
      <DropdownMenuTrigger asChild>{anchor}</DropdownMenuTrigger>
      <DropdownMenuContent align="start" data-testid="row-picker" onCloseAutoFocus={keepFocus}>
        {items.map((item) => (
          <DropdownMenuItem key={item.key} onSelect={item.run}>
            {item.mark}
            {item.text}
            {item.current ? <Check data-slot="menu-tick" aria-label="Current" /> : null}
          </DropdownMenuItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
