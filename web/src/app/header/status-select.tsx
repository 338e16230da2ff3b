import type { BuiltInStatus } from "../../lib/todo-list";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../kit/select";
import { StatusMark } from "../list/status-mark";

const choices: ReadonlyArray<{ value: BuiltInStatus; label: string }> = [
  { value: "backlog", label: "Backlog" },
  { value: "todo", label: "To do" },
  { value: "in_progress", label: "In progress" },
];

export interface StatusSelectProps {
  value: BuiltInStatus;
  onValueChange: (value: BuiltInStatus) => void;
  "aria-label": string;
}

/** The built-in statuses a custom one can behave like, each with its mark. */
export function StatusSelect({ value, onValueChange, "aria-label": label }: StatusSelectProps) {
  return (
    <Select value={value} onValueChange={(v) => onValueChange(v as BuiltInStatus)}>
      <SelectTrigger size="sm" aria-label={label} className="status-select">
        <SelectValue />
      </SelectTrigger>
      <SelectContent>
        {choices.map((c) => (
          <SelectItem key={c.value} value={c.value}>
            <StatusMark status={c.value} />
            {c.label}
          </SelectItem>
        ))}
      </SelectContent>
    </Select>
  );
}
