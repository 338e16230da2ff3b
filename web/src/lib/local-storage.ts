// Small settings kept in the page's local storage. Storage can be missing or refuse
// (private windows, full quota); a setting then reads as unset and a write holds for this
// page only.

/** The stored text, or null when there is none or storage can't be read. */
export function readLocal(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** Stores the text; null removes the key. Failures are ignored. */
export function writeLocal(key: string, value: string | null): void {
  try {
    if (value === null) window.localStorage.removeItem(key);
    else window.localStorage.setItem(key, value);
  } catch {
    // the setting still holds for this page
  }
}
