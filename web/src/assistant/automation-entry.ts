// Not part of any page: the end-to-end checks and the bench load this bundle into the real
// program's page (WebKitGTK, with its own ICU) to run the assistant's pure code there.
import { buildAssistantContext, calendarLine, contextText } from "./context";
import { makeAssistantList, timeContext } from "./context-bench";
import { makeCalls, timeProposal } from "./proposal-bench";
import { ToolError, argDue } from "./tool-args";
import { localDateTime, readableDateTime, zoneParts, zonedInstant } from "./zone";

function dueOrRefusal(value: unknown, tz: string): { due: string | null | undefined } | { refused: string } {
  try {
    return { due: argDue(value, tz) };
  } catch (error) {
    if (error instanceof ToolError) return { refused: error.message };
    throw error;
  }
}

(globalThis as Record<string, unknown>).__quorbelAssistant = {
  buildAssistantContext,
  calendarLine,
  contextText,
  makeAssistantList,
  makeCalls,
  timeContext,
  timeProposal,
  dueOrRefusal,
  localDateTime,
  readableDateTime,
  zoneParts,
  zonedInstant: (y: number, mo: number, d: number, h: number, mi: number, tz: string) => zonedInstant(y, mo, d, h, mi, tz).toISOString(),
};
