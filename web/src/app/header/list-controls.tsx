// The Sort and Group menus of the Open tab; below 560 px wide they fold into one View menu.

import { ArrowUpDown, Layers, SlidersHorizontal } from "lucide-react";
import { Button } from "../kit/button";
import {
  DropdownMenu,
  DropdownMenuCheckboxItem,
  DropdownMenuContent,
  DropdownMenuLabel,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "../kit/dropdown-menu";
import { groupKeyOf, sortKeyOf, sortLabels, type GroupKey, type SortKey } from "../list/open-list-builder";

export interface ListControlsProps {
  sort: SortKey;
  group: GroupKey;
  onSort: (sort: SortKey) => void;
  onGroup: (group: GroupKey) => void;
  /** "Project" is offered only where project grouping applies (All tasks). */
  projectGrouping: boolean;
  /** Present once the board exists. */
  board?: { on: boolean; onChange: (on: boolean) => void };
  narrow: boolean;
}

const groupButton: Record<GroupKey, string> = { none: "Group", project: "By project", status: "By status" };

function SortItems({ sort, onSort }: Pick<ListControlsProps, "sort" | "onSort">) {
  return (
    <>
      <DropdownMenuLabel>Sort by</DropdownMenuLabel>
      <DropdownMenuRadioGroup value={sort} onValueChange={(v) => onSort(sortKeyOf(v))}>
        {sortLabels.map((s) => (
          <DropdownMenuRadioItem key={s.key} value={s.key}>
            {s.label}
          </DropdownMenuRadioItem>
        ))}
      </DropdownMenuRadioGroup>
    </>
  );
}

function GroupItems({ group, onGroup, projectGrouping }: Pick<ListControlsProps, "group" | "onGroup" | "projectGrouping">) {
  return (
    <>
      <DropdownMenuLabel>Group by</DropdownMenuLabel>
      <DropdownMenuRadioGroup value={group} onValueChange={(v) => onGroup(groupKeyOf(v))}>
        <DropdownMenuRadioItem value="none">None</DropdownMenuRadioItem>
        {projectGrouping ? <DropdownMenuRadioItem value="project">Project</DropdownMenuRadioItem> : null}
        <DropdownMenuRadioItem value="status">Status</DropdownMenuRadioItem>
      </DropdownMenuRadioGroup>
    </>
  );
}

export function ListControls(props: ListControlsProps) {
  const { sort, group, board, narrow } = props;
  const boardOn = board?.on ?? false;
  const shownGroup: GroupKey = group === "project" && !props.projectGrouping ? "none" : group;
  const sortLabel = sort === "manual" ? "Sort" : (sortLabels.find((s) => s.key === sort)?.label ?? "Sort");

  if (narrow) {
    const accent = boardOn || sort !== "manual" || shownGroup !== "none";
    return (
      <div data-slot="list-controls" className="list-controls">
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <Button variant="ghost" size="sm" data-accent={accent ? "" : undefined}>
              <SlidersHorizontal />
              View
            </Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent align="end">
            {board ? (
              <>
                <DropdownMenuCheckboxItem checked={board.on} onCheckedChange={(on) => board.onChange(on === true)}>
                  Board
                </DropdownMenuCheckboxItem>
                <DropdownMenuSeparator />
              </>
            ) : null}
            <SortItems sort={sort} onSort={props.onSort} />
            {boardOn ? null : (
              <>
                <DropdownMenuSeparator />
                <GroupItems group={shownGroup} onGroup={props.onGroup} projectGrouping={props.projectGrouping} />
              </>
            )}
          </DropdownMenuContent>
        </DropdownMenu>
      </div>
    );
  }

  return (
    <div data-slot="list-controls" className="list-controls">
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button variant="ghost" size="sm" data-accent={sort !== "manual" ? "" : undefined}>
            <ArrowUpDown />
            {sortLabel}
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="end">
          <SortItems sort={sort} onSort={props.onSort} />
        </DropdownMenuContent>
      </DropdownMenu>
      {boardOn ? null : (
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <Button variant="ghost" size="sm">
              <Layers />
              {groupButton[shownGroup]}
            </Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent align="end">
            <GroupItems group={shownGroup} onGroup={props.onGroup} projectGrouping={props.projectGrouping} />
          </DropdownMenuContent>
        </DropdownMenu>
      )}
    </div>
  );
}
