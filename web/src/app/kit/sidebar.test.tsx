// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Sidebar, SidebarInset, SidebarTrigger } from "./sidebar";
import { SidebarProvider, useSidebar, type SidebarProviderProps } from "./sidebar-context";
import { SidebarMenu, SidebarMenuButton, SidebarMenuItem } from "./sidebar-menu";
import { SidebarContent } from "./sidebar-parts";

function Frame(props: Omit<SidebarProviderProps, "children">) {
  return (
    <SidebarProvider {...props}>
      <Sidebar>
        <SidebarContent>Projects</SidebarContent>
      </Sidebar>
      <SidebarInset>
        <SidebarTrigger />
        <input aria-label="Title" />
        <textarea aria-label="Notes" />
        <select aria-label="Project">
          <option>Inbox</option>
        </select>
        <div role="textbox" aria-label="Description" contentEditable suppressContentEditableWarning />
        <div data-testid="handled" tabIndex={0} onKeyDown={(event) => event.preventDefault()} />
      </SidebarInset>
    </SidebarProvider>
  );
}

const sidebarState = () => document.querySelector('[data-slot="sidebar"]')?.getAttribute("data-state");

let cookies: string[];
beforeEach(() => {
  cookies = [];
  Object.defineProperty(document, "cookie", {
    configurable: true,
    get: () => "",
    set: (value: string) => cookies.push(value),
  });
});
afterEach(() => {
  cleanup();
  delete (document as { cookie?: string }).cookie;
});

describe("sidebar shortcut", () => {
  const field = (name: string) => () => screen.getByLabelText(name);
  it.each([
    ["Ctrl+B", () => document.body, { ctrlKey: true }, "collapsed"],
    ["Meta+B", () => document.body, { metaKey: true }, "collapsed"],
    ["Ctrl+B with caps lock", () => document.body, { ctrlKey: true, key: "B" }, "collapsed"],
    ["Ctrl+Shift+B", () => document.body, { ctrlKey: true, shiftKey: true }, "expanded"],
    ["Ctrl+Alt+B", () => document.body, { ctrlKey: true, altKey: true }, "expanded"],
    ["B alone", () => document.body, {}, "expanded"],
    ["a held Ctrl+B repeating", () => document.body, { ctrlKey: true, repeat: true }, "expanded"],
    ["Ctrl+B in a text field", field("Title"), { ctrlKey: true }, "expanded"],
    ["Ctrl+B in a text area", field("Notes"), { ctrlKey: true }, "expanded"],
    ["Ctrl+B in a select", field("Project"), { ctrlKey: true }, "expanded"],
    ["Ctrl+B in an editable element", field("Description"), { ctrlKey: true }, "expanded"],
    ["Ctrl+B already handled", () => screen.getByTestId("handled"), { ctrlKey: true }, "expanded"],
  ])("%s leaves the sidebar %s", (_, target, keys, after) => {
    render(<Frame />);
    const node = target();
    node.focus();
    fireEvent.keyDown(node, { key: "b", ...keys });
    expect(sidebarState()).toBe(after);
  });

  it("toggles back and forth, and follows the provider's key", () => {
    render(<Frame keyboardShortcut="k" />);
    const press = (key: string) => fireEvent.keyDown(document.body, { key, ctrlKey: true });
    press("b");
    expect(sidebarState()).toBe("expanded");
    press("k");
    expect(sidebarState()).toBe("collapsed");
    press("k");
    expect(sidebarState()).toBe("expanded");
  });

  it("opens and closes the phone sidebar on a phone", () => {
    render(<Frame mobile />);
    fireEvent.keyDown(document.body, { key: "b", ctrlKey: true });
    expect(screen.getByRole("dialog", { name: "Navigation" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Close navigation", hidden: true })).toBeTruthy();
    fireEvent.keyDown(document.body, { key: "b", ctrlKey: true });
    expect(screen.queryByRole("dialog", { name: "Navigation" })).toBeNull();
    expect(cookies).toEqual([]);
  });
});

// Radix measures open tooltips; jsdom has no ResizeObserver.
function stubResizeObserver() {
  vi.stubGlobal(
    "ResizeObserver",
    class {
      observe() {}
      unobserve() {}
      disconnect() {}
    },
  );
}

function InboxMenu({ mobile, collapsible }: { mobile?: boolean; collapsible?: "icon" }) {
  return (
    <SidebarProvider mobile={mobile}>
      <Sidebar collapsible={collapsible}>
        <SidebarMenu>
          <SidebarMenuItem>
            <SidebarMenuButton tooltip="Inbox">Inbox</SidebarMenuButton>
          </SidebarMenuItem>
        </SidebarMenu>
      </Sidebar>
      <SidebarTrigger />
    </SidebarProvider>
  );
}

describe("phone sidebar", () => {
  it("closes on the first Escape and gives focus back to its trigger", async () => {
    stubResizeObserver();
    render(<InboxMenu mobile />);
    const trigger = screen.getByRole("button", { name: "Open navigation" });
    fireEvent.click(trigger);
    expect(document.activeElement?.textContent).toBe("Inbox");
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(screen.queryByRole("dialog", { name: "Navigation" })).toBeNull();
    // Clicking doesn't focus a button in WebKit, so the trigger is remembered by the click.
    await waitFor(() => expect(document.activeElement).toBe(trigger));
    vi.unstubAllGlobals();
  });
});

describe("menu button tooltip", () => {
  it("shows its name beside the icon rail only, and comes back shut after the sidebar was opened", async () => {
    stubResizeObserver();
    render(<InboxMenu collapsible="icon" />);
    const item = () => screen.getByText("Inbox", { selector: "button" });
    const tip = () => screen.queryByRole("tooltip");
    fireEvent.focus(item());
    expect(tip()).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Collapse sidebar" }));
    fireEvent.focus(item());
    await waitFor(() => expect(tip()?.textContent).toContain("Inbox"));

    fireEvent.click(screen.getByRole("button", { name: "Expand sidebar" }));
    expect(tip()).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Collapse sidebar" }));
    expect(tip()).toBeNull();
    vi.unstubAllGlobals();
  });
});

describe("sidebar state cookie", () => {
  it("remembers each desktop toggle for seven days", () => {
    render(<Frame />);
    const trigger = () => screen.getByRole("button", { name: /sidebar/ });
    expect(trigger().getAttribute("aria-label")).toBe("Collapse sidebar");
    fireEvent.click(trigger());
    expect(trigger().getAttribute("aria-label")).toBe("Expand sidebar");
    fireEvent.click(trigger());
    expect(cookies).toEqual([
      "sidebar_state=false; path=/; max-age=604800",
      "sidebar_state=true; path=/; max-age=604800",
    ]);
  });

  it("hands a controlled sidebar's change to its owner and still writes the cookie", () => {
    const onOpenChange = vi.fn();
    render(<Frame open={false} onOpenChange={onOpenChange} />);
    fireEvent.keyDown(document.body, { key: "b", ctrlKey: true });
    expect(onOpenChange).toHaveBeenCalledWith(true);
    expect(sidebarState()).toBe("collapsed");
    expect(cookies).toEqual(["sidebar_state=true; path=/; max-age=604800"]);
  });
});

describe("useSidebar", () => {
  it("fails outside its provider", () => {
    const quiet = vi.spyOn(console, "error").mockImplementation(() => {});
    function Loose() {
      useSidebar();
      return null;
    }
    expect(() => render(<Loose />)).toThrow("useSidebar must be used within a SidebarProvider.");
    quiet.mockRestore();
  });
});
