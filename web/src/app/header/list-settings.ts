// The list's sort and group settings in local storage; unreadable storage gives the defaults.

import { readLocal, writeLocal } from "../../lib/local-storage";
import { groupKeyOf, sortKeyOf, type GroupKey, type SortKey } from "../list/open-list-builder";

export const SORT_KEY = "quorbel:sortBy";
export const GROUP_KEY = "quorbel:groupBy";

export function readSortBy(): SortKey {
  return sortKeyOf(readLocal(SORT_KEY));
}

export function writeSortBy(sort: SortKey): void {
  writeLocal(SORT_KEY, sort);
}

export function readGroupBy(): GroupKey {
  return groupKeyOf(readLocal(GROUP_KEY));
}

export function writeGroupBy(group: GroupKey): void {
  writeLocal(GROUP_KEY, group);
}
