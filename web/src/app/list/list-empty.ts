// What the list says when it has no rows: which words, first match wins, and a way on.

import { ALL, UNFILED, type ViewId } from "../root/view";

export interface EmptyFacts {
  query: string | null;
  view: ViewId;
  viewName: string | null;
  /** The list holds a live to-do, done or not, anywhere. */
  anyLiveTodo: boolean;
  /** The viewed project has a live done to-do. */
  projectHasDone: boolean;
  /** The tabs layout's tab, when that layout is on. */
  tab?: "todo" | "backlog" | "review" | null;
  touch?: boolean;
}

export interface EmptyWords {
  title: string;
  description: string;
  action: "clear-search" | "new-todo" | null;
  offerSample: boolean;
}

export function emptyWords(facts: EmptyFacts): EmptyWords {
  const searching = facts.query !== null && facts.query.trim() !== "";
  const action = searching ? "clear-search" : facts.view === ALL && facts.anyLiveTodo ? null : "new-todo";
  const offerSample = !facts.anyLiveTodo && facts.view === ALL && !searching;
  const words = (title: string, description: string): EmptyWords => ({ title, description, action, offerSample });
  if (searching) return words(`Nothing matches “${facts.query}”`, "Try another word, or clear the search.");
  const how = facts.touch ? "hold its to-do" : "right-click its to-do";
  if (facts.tab === "review") {
    return words("Nothing out for review", `When you send something to be looked at, ${how} and choose Status, then In review.`);
  }
  if (facts.tab === "backlog") {
    return words("Nothing in the backlog", `To set something aside for later, ${how} and choose Status, then Backlog.`);
  }
  if (facts.view !== ALL && facts.view !== UNFILED) {
    return words(
      `Nothing open in ${facts.viewName ?? ""}`,
      facts.projectHasDone ? "Everything here is done. Add what comes next." : "Add the first to-do and it starts here.",
    );
  }
  if (facts.view === UNFILED) return words("Nothing without a project", "Every to-do has a home.");
  if (!facts.anyLiveTodo) return words("No to-dos yet", "Write down the first thing on your mind. It's one line.");
  return words("All clear", "Nothing left to do.");
}
