import { Ellipsis } from "lucide-react";
import { useState } from "react";
import type { Project } from "../../lib/todo-list";
import { Button } from "../kit/button";
import { ColourPicker } from "../kit/colour-picker";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuSub,
  DropdownMenuSubContent,
  DropdownMenuSubTrigger,
  DropdownMenuTrigger,
} from "../kit/dropdown-menu";

export interface ProjectActionsProps {
  project: Project;
  shared: boolean;
  onRename: () => void;
  onRecolor: (colour: string) => void;
  onDelete: () => void;
  /** Only while sharing can be offered. */
  onShare?: () => void;
}

export function ProjectActions({ project, shared, onRename, onRecolor, onDelete, onShare }: ProjectActionsProps) {
  const [open, setOpen] = useState(false);
  return (
    <DropdownMenu open={open} onOpenChange={setOpen}>
      <DropdownMenuTrigger asChild>
        <Button variant="ghost" size="icon-sm" aria-label="Project actions" title="Project actions">
          <Ellipsis />
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="start" onCloseAutoFocus={(event) => event.preventDefault()}>
        <DropdownMenuItem onSelect={onRename}>Rename</DropdownMenuItem>
        <DropdownMenuSub>
          <DropdownMenuSubTrigger>Colour</DropdownMenuSubTrigger>
          <DropdownMenuSubContent>
            {/* Swatches are buttons, not menu items: a pick closes the menu itself. */}
            <ColourPicker
              value={project.color}
              onChange={(colour) => {
                setOpen(false);
                onRecolor(colour);
              }}
            />
          </DropdownMenuSubContent>
        </DropdownMenuSub>
        {onShare ? <DropdownMenuItem onSelect={onShare}>{shared ? "Sharing…" : "Share…"}</DropdownMenuItem> : null}
        {shared ? null : (
          <>
            <DropdownMenuSeparator />
            <DropdownMenuItem variant="destructive" onSelect={onDelete}>
              Delete project…
            </DropdownMenuItem>
          </>
        )}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
