import { useRef } from "react";

/**
 * The array given, or the one given before when it holds the very same items in the same
 * order: what is keyed on it (memos, caches) keeps while a change leaves its items alone.
 */
export function useSameItems<A extends readonly unknown[]>(items: A): A {
  const kept = useRef(items);
  const old = kept.current;
  if (old !== items && (old.length !== items.length || old.some((item, i) => item !== items[i]))) kept.current = items;
  return kept.current;
}
