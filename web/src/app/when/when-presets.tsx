// The quick choices beside the when field: today 17:00, tomorrow 09:00, a week from today 09:00.
import { memo } from "react";
import type { PresetKind } from "../../lib/relative-dates";

export const whenPresets: ReadonlyArray<{ id: PresetKind; label: string }> = [
  { id: "today", label: "Today" },
  { id: "tomorrow", label: "Tomorrow" },
  { id: "nextWeek", label: "Next week" },
];

export const WhenPresets = memo(function WhenPresets({ onPick }: { onPick: (id: PresetKind) => void }) {
  return (
    <div className="when-presets" data-slot="when-presets">
      {whenPresets.map((preset) => (
        <button key={preset.id} type="button" className="when-preset" onClick={() => onPick(preset.id)}>
          {preset.label}
        </button>
      ))}
    </div>
  );
});
