// Where the notification and microphone permissions stand, asking for them, the desktop's
// settings panel for them and the test notification. Each swallows failures and answers its
// neutral value, and does nothing outside the window shell.
import { inShell, invoke } from "../lib/shell/bridge";

export type PermissionState = "ask" | "allowed" | "denied" | "unavailable";

export interface PermissionStates {
  microphone: PermissionState;
  notifications: PermissionState;
}

export type AccessKind = "microphone" | "notifications";
export type SettingsPane = "notifications" | "microphone";

export const TEST_NOTIFICATION = { title: "This is a Quorbel reminder", body: "Yours will look like this." } as const;

const STATES = new Set<unknown>(["ask", "allowed", "denied", "unavailable"]);

export function readPermissionStates(value: unknown): PermissionStates | null {
  if (typeof value !== "object" || value === null) return null;
  const { microphone, notifications } = value as Record<string, unknown>;
  if (!STATES.has(microphone) || !STATES.has(notifications)) return null;
  return { microphone: microphone as PermissionState, notifications: notifications as PermissionState };
}

export async function readPermissions(): Promise<PermissionStates | null> {
  if (!inShell()) return null;
  try {
    return readPermissionStates(await invoke("permissions"));
  } catch {
    return null;
  }
}

export async function requestAccess(kind: AccessKind): Promise<boolean> {
  if (!inShell()) return false;
  try {
    return (await invoke(kind === "microphone" ? "microphone_allow" : "reminders_authorize")) === true;
  } catch {
    return false;
  }
}

export async function openPrivacySettings(pane: SettingsPane): Promise<void> {
  if (!inShell()) return;
  try {
    await invoke("open_privacy_settings", { pane });
  } catch {
    // The next read of the permissions shows where things stand.
  }
}

export async function sendTestNotification(): Promise<boolean> {
  if (!inShell()) return false;
  try {
    await invoke("notify", { ...TEST_NOTIFICATION });
    return true;
  } catch {
    return false;
  }
}
