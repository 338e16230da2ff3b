// Sort and group as the user last chose them; each change is drawn inside a view transition
// and stored.

import { useCallback, useState } from "react";
import { withViewTransition } from "../../lib/look/view-transition";
import type { GroupKey, SortKey } from "../list/open-list-builder";
import { readGroupBy, readSortBy, writeGroupBy, writeSortBy } from "./list-settings";

export interface ListSettings {
  sort: SortKey;
  group: GroupKey;
  setSort(sort: SortKey): void;
  setGroup(group: GroupKey): void;
}

export function useListSettings(): ListSettings {
  const [sort, setSortState] = useState<SortKey>(readSortBy);
  const [group, setGroupState] = useState<GroupKey>(readGroupBy);
  const setSort = useCallback((next: SortKey) => {
    withViewTransition(() => setSortState(next));
    writeSortBy(next);
  }, []);
  const setGroup = useCallback((next: GroupKey) => {
    withViewTransition(() => setGroupState(next));
    writeGroupBy(next);
  }, []);
  return { sort, group, setSort, setGroup };
}
