import { Search, X } from "lucide-react";
import type { RefObject } from "react";
import { Keycap } from "../kit/keycap";

export interface SidebarSearchProps {
  query: string;
  onQueryChange: (query: string) => void;
  placeholder: string;
  inputRef?: RefObject<HTMLInputElement | null>;
}

export function SidebarSearch({ query, onQueryChange, placeholder, inputRef }: SidebarSearchProps) {
  return (
    <div data-slot="sidebar-search" className="sidebar-search">
      <Search className="sidebar-search-icon" aria-hidden="true" />
      <input
        ref={inputRef}
        type="search"
        aria-label="Search tasks"
        placeholder={placeholder}
        value={query}
        onChange={(event) => onQueryChange(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== "Escape") return;
          // Escape is the field's own: it clears and leaves, and goes no further.
          event.preventDefault();
          event.stopPropagation();
          onQueryChange("");
          event.currentTarget.blur();
        }}
      />
      {query !== "" ? (
        <button type="button" className="sidebar-search-clear" aria-label="Clear search" title="Clear search" onClick={() => onQueryChange("")}>
          <X aria-hidden="true" />
        </button>
      ) : (
        <Keycap className="sidebar-search-hint">⌘F</Keycap>
      )}
    </div>
  );
}
