// Keeps the notification centre in step with the list: after every change of what the
// reminders say (the signature), on focus and when the page becomes visible, one run reads what
// the native side holds, cancels and withdraws what is stale and schedules what is missing.
import { useEffect, useMemo, useRef, useState } from "react";
import { inShell, invoke } from "../lib/shell/bridge";
import type { Project, Todo } from "../lib/todo-list";
import { readPermissions } from "./permissions";
import {
  contentText,
  diffReminders,
  dueTimeOf,
  reminderContent,
  reminderId,
  reminderSignature,
  wantedReminders,
} from "./reminder-sync";

function log(message: string, error: unknown) {
  console.error(`[quorbel] ${message}`, error);
}

/** What one run did, kept under WebDriver only, for the benchmarks. */
export interface SyncRunTrace {
  /** Script time of the run itself, plus the signature work of the change that started it. */
  scriptMs: number;
  signatureMs: number;
  calls: string[];
  finished: boolean;
}

declare global {
  interface Window {
    __quorbelReminderRuns?: SyncRunTrace[];
  }
}

const TRACE_LIMIT = 200;

function newTrace(signatureMs: number): SyncRunTrace | null {
  if (typeof navigator === "undefined" || navigator.webdriver !== true) return null;
  const runs = (window.__quorbelReminderRuns ??= []);
  const trace: SyncRunTrace = { scriptMs: signatureMs, signatureMs, calls: [], finished: false };
  runs.push(trace);
  if (runs.length > TRACE_LIMIT) runs.splice(0, runs.length - TRACE_LIMIT);
  return trace;
}

async function readIds(command: "pending" | "delivered"): Promise<string[]> {
  try {
    const value = await invoke(command);
    return Array.isArray(value) ? value.filter((id): id is string => typeof id === "string") : [];
  } catch {
    return [];
  }
}

/**
 * Runs the sync while `enabled` inside the window shell; answers whether notifications are
 * off while reminders are due (the banner above the list).
 */
export function useReminderSync(todos: readonly Todo[], projects: readonly Project[], enabled: boolean): boolean {
  const signatureMs = useRef(0);
  const signature = useMemo(() => {
    const started = performance.now();
    const text = reminderSignature(todos, projects);
    signatureMs.current = performance.now() - started;
    return text;
  }, [todos, projects]);
  const latest = useRef({ todos, projects });
  latest.current = { todos, projects };
  // For as long as the page lives: what this page scheduled, and its one permission request.
  const told = useRef(new Map<string, string>());
  const authorized = useRef<Promise<boolean> | null>(null);
  const generation = useRef(0);
  const [notificationsOff, setNotificationsOff] = useState(false);

  useEffect(() => {
    if (!enabled || !inShell()) return;
    let alive = true;

    const run = async () => {
      const mine = ++generation.current;
      const superseded = () => !alive || generation.current !== mine;
      const trace = newTrace(signatureMs.current);
      signatureMs.current = 0;
      let mark = performance.now();
      // Only the script between waits counts towards the run's time.
      const wait = async <T>(command: string | null, promise: Promise<T>): Promise<T> => {
        if (trace) {
          trace.scriptMs += performance.now() - mark;
          if (command) trace.calls.push(command);
        }
        try {
          return await promise;
        } finally {
          mark = performance.now();
        }
      };
      const call = (command: string, args?: Record<string, unknown>) => wait(command, invoke(command, args));

      if (wantedReminders(latest.current.todos, Date.now()).length > 0) {
        if (!authorized.current) {
          trace?.calls.push("reminders_authorize");
          authorized.current = invoke("reminders_authorize").then(
            (granted) => granted === true,
            () => false,
          );
        }
        await wait(null, authorized.current);
        if (superseded()) return;
      }
      trace?.calls.push("pending", "delivered", "permissions");
      const [pending, delivered, permissions] = await wait(
        null,
        Promise.all([readIds("pending"), readIds("delivered"), readPermissions()]),
      );
      if (superseded()) return;

      const now = Date.now();
      const { todos: list, projects: projectList } = latest.current;
      const diff = diffReminders({ todos: list, projects: projectList, pending, delivered, told: told.current, now });
      const denied = permissions?.notifications === "denied";
      setNotificationsOff(denied && wantedReminders(list, now).length > 0);

      if (diff.cancel.length > 0) {
        await call("cancel", { ids: diff.cancel }).catch((error) => log("cancel failed", error));
        if (superseded()) return;
      }
      if (diff.withdraw.length > 0) {
        await call("withdraw", { ids: diff.withdraw }).catch((error) => log("withdraw failed", error));
        if (superseded()) return;
      }
      if (!denied) {
        for (const todo of diff.arm) {
          const content = reminderContent(todo, list, projectList);
          const id = reminderId(todo);
          try {
            await call("schedule", { id, ...content, at: dueTimeOf(todo) });
            told.current.set(id, contentText(content));
          } catch (error) {
            log("schedule failed", error);
          }
          if (superseded()) return;
        }
      }
      if (trace) {
        trace.scriptMs += performance.now() - mark;
        trace.finished = true;
      }
    };

    const start = () => void run();
    const onVisible = () => {
      if (document.visibilityState === "visible") start();
    };
    start();
    window.addEventListener("focus", start);
    document.addEventListener("visibilitychange", onVisible);
    return () => {
      alive = false;
      window.removeEventListener("focus", start);
      document.removeEventListener("visibilitychange", onVisible);
    };
  }, [signature, enabled]);

  return notificationsOff;
}
