import { useCallback, useState } from "react";

/** Which parents show their sub-tasks; all start folded. */
export function useExpandedRows() {
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(() => new Set());
  const isExpanded = useCallback((id: string) => expanded.has(id), [expanded]);
  const toggle = useCallback(
    (id: string) =>
      setExpanded((set) => {
        const next = new Set(set);
        if (!next.delete(id)) next.add(id);
        return next;
      }),
    [],
  );
  return { isExpanded, toggle };
}
