// The formatting buttons over the note; they never take the focus from the text.
import { Bold, Heading2, Italic, Link2, List, ListChecks, ListOrdered } from "lucide-react";
import type { ComponentType, SVGProps } from "react";
import { keyHint } from "../kit/key-hint";
import { Tooltip, TooltipContent, TooltipTrigger } from "../kit/tooltip";
import type { FormatState } from "./format-state";

export type ToolbarAction = "bold" | "italic" | "heading" | "bullet" | "ordered" | "checklist" | "link";

const GROUPS: ReadonlyArray<ReadonlyArray<{ action: ToolbarAction; name: string; keys?: string; Icon: ComponentType<SVGProps<SVGSVGElement>> }>> = [
  [
    { action: "bold", name: "Bold", keys: "⌘B", Icon: Bold },
    { action: "italic", name: "Italic", keys: "⌘I", Icon: Italic },
    { action: "heading", name: "Heading", Icon: Heading2 },
  ],
  [
    { action: "bullet", name: "Bulleted list", Icon: List },
    { action: "ordered", name: "Numbered list", Icon: ListOrdered },
    { action: "checklist", name: "Checklist", Icon: ListChecks },
  ],
  [{ action: "link", name: "Link", keys: "⌘K", Icon: Link2 }],
];

export function DescriptionToolbar({
  pressed,
  onAction,
  linkRef,
}: {
  pressed: FormatState;
  onAction: (action: ToolbarAction) => void;
  linkRef?: (node: HTMLButtonElement | null) => void;
}) {
  return (
    <div role="toolbar" aria-label="Formatting" className="fr-toolbar" data-slot="description-toolbar">
      {GROUPS.map((group, g) => (
        <div key={g} className="fr-toolbar-group">
          {g > 0 && <span className="fr-toolbar-divider" role="separator" aria-orientation="vertical" />}
          {group.map(({ action, name, keys, Icon }) => (
            <Tooltip key={action}>
              <TooltipTrigger asChild>
                <button
                  ref={action === "link" ? linkRef : undefined}
                  type="button"
                  className="fr-toolbar-button"
                  aria-label={name}
                  aria-pressed={pressed[action]}
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => onAction(action)}
                >
                  <Icon aria-hidden />
                </button>
              </TooltipTrigger>
              <TooltipContent>{keys ? `${name}  ${keyHint(keys)}` : name}</TooltipContent>
            </Tooltip>
          ))}
        </div>
      ))}
    </div>
  );
}
