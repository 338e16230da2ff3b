// The words each card uses for its tracker.

import { ASANA_WEB_BASE, ATLASSIAN_ACCOUNT_BASE, LINEAR_WEB_BASE } from "./hosts";
import type { TrackerApp } from "./tracker-types";

export interface ConnectorHelp {
  article: "a" | "an";
  keyWord: string;
  itemWord: string;
  where: string;
  keyPage: string;
}

export const connectorHelp: Record<TrackerApp, ConnectorHelp> = {
  linear: {
    article: "a",
    keyWord: "API key",
    itemWord: "issue",
    where: "Make one in Linear under Settings, Security & access, Personal API keys.",
    keyPage: `${LINEAR_WEB_BASE}/settings/account/security`,
  },
  asana: {
    article: "an",
    keyWord: "access token",
    itemWord: "task",
    where: "Make one in Asana's developer console, under Personal access tokens.",
    keyPage: `${ASANA_WEB_BASE}/0/my-apps`,
  },
  jira: {
    article: "a",
    keyWord: "API token",
    itemWord: "issue",
    where: "Make a token in your Atlassian account, under Security, API tokens.",
    keyPage: `${ATLASSIAN_ACCOUNT_BASE}/manage-profile/security/api-tokens`,
  },
};

/** " · checked 10:42", or nothing before the first sync has finished. */
export function checkedText(at: string | null, locale?: string): string {
  if (!at) return "";
  const time = new Date(at);
  if (Number.isNaN(time.getTime())) return "";
  return ` · checked ${time.toLocaleTimeString(locale, { hour: "numeric", minute: "2-digit" })}`;
}

/** "In step · 3 issues · checked 10:42", "In step · 1 task". */
export function inStepText(app: TrackerApp, count: number, at: string | null, locale?: string): string {
  const word = connectorHelp[app].itemWord;
  return `In step · ${count} ${count === 1 ? word : `${word}s`}${checkedText(at, locale)}`;
}

/** The line shown instead while local changes wait for the tracker to take them. */
export function pendingText(name: string, pending: number, at: string | null, locale?: string): string {
  return `${pending} ${pending === 1 ? "change" : "changes"} not taken by ${name} yet${checkedText(at, locale)}`;
}
