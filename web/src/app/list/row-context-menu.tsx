import { Check } from "lucide-react";
import type { MouseEvent, ReactNode } from "react";
import type { Label, Todo } from "../../lib/todo-list";
import { isInReview } from "../../lib/todo-links";
import { priorityChoiceOf, priorityChoices, statusChoices, statusPickOf, type PriorityChoice } from "../../lib/todo-status";
import { useShares, useStatuses } from "../root/contexts";
import { openLink } from "../kit/open-link";
import {
  ContextMenu,
  ContextMenuContent,
  ContextMenuItem,
  ContextMenuSeparator,
  ContextMenuShortcut,
  ContextMenuSub,
  ContextMenuSubContent,
  ContextMenuSubTrigger,
  ContextMenuTrigger,
} from "./context-menu";
import { LabelChip } from "./label-chip";
import { PriorityMark } from "./priority-mark";
import { statusPickText } from "./row-action-sheet";
import { StatusMark } from "./status-mark";

export interface RowMenuActions {
  onSelect(id: string): void;
  onEdit(todo: Todo): void;
  onAddSubtask?: (todo: Todo) => void;
  onToggle(id: string): void;
  onSetPriority(todo: Todo, priority: PriorityChoice): void;
  onSetStatus(todo: Todo, pick: string): void;
  onToggleLabel?: (todo: Todo, labelId: string) => void;
  onPickLabels?: (todo: Todo) => void;
  onSendForReview(todo: Todo): void;
  onDelete(id: string): void;
}

/**
 * One menu for the rows it wraps: `onTarget` names the row a right click landed on (null for
 * none, which opens nothing), so a long list carries one menu rather than one per row.
 */
export function RowContextMenu({
  todo,
  labels,
  disabled = false,
  actions,
  onTarget,
  children,
}: {
  todo: Todo | null;
  labels: readonly Label[];
  disabled?: boolean;
  actions: RowMenuActions;
  onTarget?: (event: MouseEvent) => Todo | null;
  children: ReactNode;
}) {
  return (
    <ContextMenu modal={false}>
      <ContextMenuTrigger
        asChild
        disabled={disabled}
        onContextMenu={(event) => {
          const target = onTarget ? onTarget(event) : todo;
          // A prevented event opens nothing: not on a heading, nor on a row without a menu.
          if (!target) event.preventDefault();
          else actions.onSelect(target.id);
        }}
      >
        {children}
      </ContextMenuTrigger>
      {todo ? <RowMenuContent todo={todo} labels={labels} actions={actions} /> : null}
    </ContextMenu>
  );
}

function RowMenuContent({ todo, labels, actions }: { todo: Todo; labels: readonly Label[]; actions: RowMenuActions }) {
  const { customs } = useStatuses();
  const shares = useShares();
  const priority = priorityChoiceOf(todo);
  const pick = statusPickOf(todo, customs);
  const choices = statusChoices(customs);
  const inReview = isInReview(todo);
  const link = inReview ? todo.review?.url ?? null : null;
  const canPickLabels = !!actions.onPickLabels;
  const shareable = !!shares.onShare && shares.canShare(todo);
  return (
      <ContextMenuContent data-testid="row-menu" onCloseAutoFocus={(event) => event.preventDefault()}>
        <ContextMenuItem onSelect={() => actions.onEdit(todo)}>
          Edit…<ContextMenuShortcut>↵</ContextMenuShortcut>
        </ContextMenuItem>
        {actions.onAddSubtask && !todo.parentId ? (
          <ContextMenuItem onSelect={() => actions.onAddSubtask?.(todo)}>Add sub-task</ContextMenuItem>
        ) : null}
        <ContextMenuItem onSelect={() => actions.onToggle(todo.id)}>
          {todo.done ? "Mark not done" : "Mark done"}
          <ContextMenuShortcut>Space</ContextMenuShortcut>
        </ContextMenuItem>
        <ContextMenuSeparator />
        <ContextMenuSub>
          <ContextMenuSubTrigger>
            <PriorityMark priority={priority} />
            Priority<ContextMenuShortcut>P</ContextMenuShortcut>
          </ContextMenuSubTrigger>
          <ContextMenuSubContent>
            {priorityChoices.map((choice) => (
              <ContextMenuItem key={choice.value} onSelect={() => actions.onSetPriority(todo, choice.value)}>
                <PriorityMark priority={choice.value} />
                {choice.label}
                {choice.value === priority ? <Check data-slot="menu-tick" aria-label="Current" /> : null}
              </ContextMenuItem>
            ))}
          </ContextMenuSubContent>
        </ContextMenuSub>
        <ContextMenuSub>
          <ContextMenuSubTrigger>
            <StatusMark status={choices.find((c) => c.pick === pick)?.mark ?? "todo"} />
            Status<ContextMenuShortcut>S</ContextMenuShortcut>
          </ContextMenuSubTrigger>
          <ContextMenuSubContent>
            {choices.map((choice) => (
              <ContextMenuItem key={choice.pick} onSelect={() => actions.onSetStatus(todo, choice.pick)}>
                <StatusMark status={choice.mark} />
                {statusPickText(choice, todo)}
                {choice.pick === pick ? <Check data-slot="menu-tick" aria-label="Current" /> : null}
              </ContextMenuItem>
            ))}
          </ContextMenuSubContent>
        </ContextMenuSub>
        {canPickLabels ? (
          <ContextMenuSub>
            <ContextMenuSubTrigger>
              Labels<ContextMenuShortcut>L</ContextMenuShortcut>
            </ContextMenuSubTrigger>
            <ContextMenuSubContent>
              {labels.map((label) => (
                <ContextMenuItem
                  key={label.id}
                  onSelect={(event) => {
                    // Toggling keeps the menu open for the next label.
                    event.preventDefault();
                    actions.onToggleLabel?.(todo, label.id);
                  }}
                >
                  <LabelChip label={label} />
                  {(todo.labels ?? []).includes(label.id) ? <Check data-slot="menu-tick" aria-label="On" /> : null}
                </ContextMenuItem>
              ))}
              {labels.length > 0 ? <ContextMenuSeparator /> : null}
              <ContextMenuItem onSelect={() => actions.onPickLabels?.(todo)}>
                {labels.length > 0 ? "New or edit…" : "New label…"}
              </ContextMenuItem>
            </ContextMenuSubContent>
          </ContextMenuSub>
        ) : null}
        {inReview && link ? <ContextMenuItem onSelect={() => openLink(link)}>Open review link</ContextMenuItem> : null}
        {inReview ? (
          <ContextMenuItem onSelect={() => actions.onSendForReview(todo)}>{link ? "Change link…" : "Add link…"}</ContextMenuItem>
        ) : null}
        {shareable ? (
          <>
            <ContextMenuSeparator />
            <ContextMenuItem onSelect={() => shares.onShare?.(todo)}>{shares.isShared(todo) ? "Sharing…" : "Share…"}</ContextMenuItem>
          </>
        ) : null}
        <ContextMenuSeparator />
        <ContextMenuItem variant="destructive" onSelect={() => actions.onDelete(todo.id)}>
          Delete<ContextMenuShortcut>⌘⌫</ContextMenuShortcut>
        </ContextMenuItem>
      </ContextMenuContent>
  );
}
