// What the list shows when it has no rows: which words, first match wins, and a way on.

import { Inbox, SearchX } from "lucide-react";
import { Button } from "../kit/button";
import { Empty, EmptyContent, EmptyDescription, EmptyHeader, EmptyIcon, EmptyTitle } from "../kit/empty";
import { ALL, UNFILED, type ViewId } from "../root/view";

export interface EmptyFacts {
  query: string | null;
  view: ViewId;
  viewName: string | null;
  /** The list holds a live to-do, done or not, anywhere. */
  anyLiveTodo: boolean;
  /** The viewed project has a live done to-do. */
  projectHasDone: boolean;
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

export function ListEmpty({
  facts,
  onNewTodo,
  onClearSearch,
  onLoadSample,
}: {
  facts: EmptyFacts;
  onNewTodo: () => void;
  onClearSearch: () => void;
  onLoadSample: () => void;
}) {
  const words = emptyWords(facts);
  return (
    <Empty data-testid="list-empty">
      <EmptyHeader>
        <EmptyIcon variant="icon">{words.action === "clear-search" ? <SearchX /> : <Inbox />}</EmptyIcon>
        <EmptyTitle>{words.title}</EmptyTitle>
        <EmptyDescription>{words.description}</EmptyDescription>
      </EmptyHeader>
      {words.action || words.offerSample ? (
        <EmptyContent>
          {words.action === "clear-search" ? (
            <Button variant="outline" onClick={onClearSearch}>
              Clear search
            </Button>
          ) : null}
          {words.action === "new-todo" ? (
            <Button variant="outline" shortcut="⌘N" onClick={onNewTodo}>
              New to-do
            </Button>
          ) : null}
          {words.offerSample ? (
            <Button variant="link" onClick={onLoadSample}>
              Or load the sample list
            </Button>
          ) : null}
        </EmptyContent>
      ) : null}
    </Empty>
  );
}
