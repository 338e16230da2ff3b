import { clsx } from "clsx";
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ComponentProps,
  type CSSProperties,
  type RefObject,
} from "react";
import { isTextEntry } from "./editable";
import { TooltipProvider } from "./tooltip";
import { useIsMobile } from "./use-is-mobile";

export const SIDEBAR_COOKIE_NAME = "sidebar_state";
export const SIDEBAR_COOKIE_MAX_AGE = 60 * 60 * 24 * 7;
export const SIDEBAR_WIDTH = "272px";
export const SIDEBAR_WIDTH_MOBILE = "18rem";
export const SIDEBAR_WIDTH_ICON = "64px";
export const SIDEBAR_KEYBOARD_SHORTCUT = "b";

export type SidebarDensity = "comfortable" | "compact";

export interface SidebarContextValue {
  state: "expanded" | "collapsed";
  density: SidebarDensity;
  open: boolean;
  setOpen: (open: boolean | ((open: boolean) => boolean)) => void;
  isMobile: boolean;
  openMobile: boolean;
  setOpenMobile: (open: boolean | ((open: boolean) => boolean)) => void;
  toggleSidebar: () => void;
  /** The trigger that last opened the phone sidebar; focus goes back to it on close. */
  triggerRef: RefObject<HTMLElement | null>;
}

const SidebarContext = createContext<SidebarContextValue | null>(null);

export function useSidebar(): SidebarContextValue {
  const context = useContext(SidebarContext);
  if (!context) throw new Error("useSidebar must be used within a SidebarProvider.");
  return context;
}

function takesKeys(node: EventTarget | null): boolean {
  return isTextEntry(node) || node instanceof HTMLSelectElement;
}

/** Whether a key press is the sidebar's shortcut (Ctrl+key, or Meta+key) and nobody else's. */
export function isSidebarShortcut(event: KeyboardEvent, key: string = SIDEBAR_KEYBOARD_SHORTCUT): boolean {
  if (event.defaultPrevented || event.repeat) return false;
  if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return false;
  const wanted = key.toLowerCase();
  const pressed = event.key.toLowerCase();
  // A non-Latin layout reports its own letter; the physical key counts then, but never on
  // a Latin layout, where that key may be another shortcut (Ctrl+X on Dvorak).
  const otherScript = event.key.length === 1 && !/^[\x20-\x7e]$/.test(event.key);
  const matches = pressed === wanted || (otherScript && event.code === `Key${wanted.toUpperCase()}`);
  if (!matches) return false;
  return !takesKeys(event.target) && !takesKeys(document.activeElement);
}

function writeOpenCookie(open: boolean) {
  document.cookie = `${SIDEBAR_COOKIE_NAME}=${open}; path=/; max-age=${SIDEBAR_COOKIE_MAX_AGE}`;
}

export interface SidebarProviderProps extends ComponentProps<"div"> {
  defaultOpen?: boolean;
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
  /** Forces the phone layout on or off; by default it follows the window's width. */
  mobile?: boolean;
  density?: SidebarDensity;
  /** The letter that toggles the sidebar with Ctrl (or Meta). */
  keyboardShortcut?: string;
}

export function SidebarProvider({
  defaultOpen = true,
  open: openProp,
  onOpenChange,
  mobile,
  density = "comfortable",
  keyboardShortcut = SIDEBAR_KEYBOARD_SHORTCUT,
  className,
  style,
  children,
  ...props
}: SidebarProviderProps) {
  const narrow = useIsMobile();
  const isMobile = mobile ?? narrow;
  const [openMobile, setOpenMobile] = useState(false);
  const triggerRef = useRef<HTMLElement | null>(null);

  const [ownOpen, setOwnOpen] = useState(defaultOpen);
  const open = openProp ?? ownOpen;
  const setOpen = useCallback(
    (value: boolean | ((open: boolean) => boolean)) => {
      const next = typeof value === "function" ? value(open) : value;
      if (onOpenChange) onOpenChange(next);
      else setOwnOpen(next);
      writeOpenCookie(next);
    },
    [onOpenChange, open],
  );

  const toggleSidebar = useCallback(() => {
    if (isMobile) setOpenMobile((value) => !value);
    else setOpen((value) => !value);
  }, [isMobile, setOpen]);

  useEffect(() => {
    // On window in the bubbling phase, so a field or menu that handles the key first wins.
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isSidebarShortcut(event, keyboardShortcut)) return;
      event.preventDefault();
      toggleSidebar();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [keyboardShortcut, toggleSidebar]);

  const state = open ? "expanded" : "collapsed";
  const value = useMemo<SidebarContextValue>(
    () => ({ state, density, open, setOpen, isMobile, openMobile, setOpenMobile, toggleSidebar, triggerRef }),
    [state, density, open, setOpen, isMobile, openMobile, toggleSidebar],
  );

  return (
    <SidebarContext.Provider value={value}>
      <TooltipProvider>
        <div
          data-slot="sidebar-wrapper"
          style={
            { "--sidebar-width": SIDEBAR_WIDTH, "--sidebar-width-icon": SIDEBAR_WIDTH_ICON, ...style } as CSSProperties
          }
          className={clsx(className)}
          {...props}
        >
          {children}
        </div>
      </TooltipProvider>
    </SidebarContext.Provider>
  );
}
