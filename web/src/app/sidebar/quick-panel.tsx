// The panel behind the sidebar's Settings button. An entry shows only where its handler is
// given, and every entry closes the panel before it runs.

import { Keyboard, Sparkles, Trash2, Users, Plug, Bot, UserRound, ChevronRight } from "lucide-react";
import type { ReactNode } from "react";
import type { Theme } from "../../lib/look/useTheme";
import { Button } from "../kit/button";
import { DropdownMenu, DropdownMenuContent, DropdownMenuRadioGroup, DropdownMenuRadioItem, DropdownMenuTrigger } from "../kit/dropdown-menu";
import { densityChoices, type DensityMode } from "../density/resolve-density";
import { SegmentedControl } from "./segmented-control";
import { useTouchLayout } from "./use-sheet-mode";

export type ActivityMode = "strip" | "sheet" | "tabs" | "pull" | "flip";

export const activityModeLabels: ReadonlyArray<{ mode: ActivityMode; label: string }> = [
  { mode: "strip", label: "Strip" },
  { mode: "sheet", label: "Sheet" },
  { mode: "tabs", label: "Tabs" },
  { mode: "pull", label: "Pull down" },
  { mode: "flip", label: "Flip" },
];

export interface QuickPanelProps {
  theme: Theme;
  /** The density in effect is compact. */
  compact: boolean;
  densityMode: DensityMode;
  onToggleTheme: () => void;
  onDensity?: (mode: DensityMode) => void;
  activityMode?: ActivityMode;
  onActivityMode?: (mode: ActivityMode) => void;
  onShowShortcuts?: () => void;
  onShowConnections?: () => void;
  onShowAgents?: () => void;
  onShowAccount?: () => void;
  onShowProfile?: () => void;
  name?: string;
  version?: string | null;
  updateNote?: { text: string; action?: () => void } | null;
  onShowUpdate?: () => void;
  onLoadSample?: () => void;
  canLoadSample: boolean;
  onClearAll?: () => void;
  /** Closes the panel; entries call it before their handler. */
  onClose: () => void;
}

export function QuickPanel(props: QuickPanelProps) {
  const touch = useTouchLayout();
  const { onClose } = props;
  const then = (run?: () => void) => () => {
    onClose();
    run?.();
  };
  const entry = (label: string, icon: ReactNode, run: (() => void) | undefined, hint?: string) =>
    run ? (
      <Button variant="ghost" size="sm" shortcut={hint} onClick={then(run)}>
        {icon}
        {label}
      </Button>
    ) : null;

  const name = props.name?.trim() || "You";
  const line = props.version ? `Quorbel ${props.version}` : "Quorbel";

  return (
    <div data-slot="quick-panel" className="quick-panel" tabIndex={-1}>
      {props.onShowProfile ? (
        <>
          <div className="quick-profile">
            <span className="velmo-avatar quick-avatar" data-size="32" aria-hidden="true">
              {name.charAt(0).toLocaleUpperCase()}
            </span>
            <div className="quick-profile-text">
              <div className="quick-profile-name">{name}</div>
              <div className="quick-profile-line">
                {line}
                {props.updateNote ? (
                  <>
                    {" · "}
                    {props.updateNote.action ? (
                      <Button variant="link" size="sm" onClick={then(props.updateNote.action)}>
                        {props.updateNote.text}
                      </Button>
                    ) : (
                      props.updateNote.text
                    )}
                  </>
                ) : null}
              </div>
            </div>
          </div>
          <div role="separator" className="quick-separator" />
        </>
      ) : null}

      <div className="quick-row">
        <span className="quick-label">Appearance</span>
        <SegmentedControl
          aria-label="Appearance"
          size="sm"
          options={[
            { value: "light", label: "Light" },
            { value: "dark", label: "Dark" },
          ]}
          value={props.theme}
          onValueChange={() => props.onToggleTheme()}
        />
      </div>

      {props.onDensity && !touch ? (
        <div className="quick-row">
          <span className="quick-label">Density</span>
          <SegmentedControl
            aria-label="Density"
            size="sm"
            options={densityChoices.map((c) => ({ value: c.mode, label: c.label }))}
            value={props.densityMode}
            onValueChange={(mode) => {
              // The window is about to resize: the panel goes first.
              if (mode === "compact" || props.compact) onClose();
              props.onDensity?.(mode);
            }}
          />
        </div>
      ) : null}

      {props.onActivityMode && props.activityMode ? (
        <div className="quick-row">
          <span className="quick-label">Activity layout</span>
          <DropdownMenu>
            <DropdownMenuTrigger asChild>
              <Button variant="ghost" size="sm">
                {activityModeLabels.find((m) => m.mode === props.activityMode)?.label}
                <ChevronRight />
              </Button>
            </DropdownMenuTrigger>
            <DropdownMenuContent side={touch ? "top" : "right"} align="start">
              <DropdownMenuRadioGroup
                value={props.activityMode}
                onValueChange={(mode) => then(() => props.onActivityMode?.(mode as ActivityMode))()}
              >
                {activityModeLabels.map((m) => (
                  <DropdownMenuRadioItem key={m.mode} value={m.mode}>
                    {m.label}
                  </DropdownMenuRadioItem>
                ))}
              </DropdownMenuRadioGroup>
            </DropdownMenuContent>
          </DropdownMenu>
        </div>
      ) : null}

      <div className="quick-entries">
        {entry("Account", <UserRound />, props.onShowAccount)}
        {entry("Connections", <Plug />, props.onShowConnections)}
        {entry("Agents", <Bot />, props.onShowAgents)}
        {touch ? null : entry("Keyboard shortcuts", <Keyboard />, props.onShowShortcuts, "?")}
      </div>

      <div role="separator" className="quick-separator" />
      {props.onShowProfile ? (
        entry("All settings…", <Users />, props.onShowProfile, touch ? undefined : "⌘,")
      ) : (
        <>
          {props.canLoadSample
            ? entry("Load sample data", <Sparkles />, props.onLoadSample)
            : props.onClearAll
              ? (
                  <Button variant="ghost" size="sm" className="quick-danger" onClick={then(props.onClearAll)}>
                    <Trash2 />
                    Clear everything…
                  </Button>
                )
              : null}
          <div role="separator" className="quick-separator" />
          <p className="quick-credit">Theme made with Velmo UI</p>
        </>
      )}
    </div>
  );
}
