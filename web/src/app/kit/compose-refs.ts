import { useCallback, type Ref, type RefCallback } from "react";

type Cleanup = void | (() => void);

function assign<T>(ref: Ref<T> | undefined, value: T | null): Cleanup {
  if (typeof ref === "function") return ref(value) as Cleanup;
  if (ref) ref.current = value;
}

/** One callback ref feeding several refs, each one's cleanup kept (React 19 ref cleanups). */
export function useComposedRefs<T>(...refs: Array<Ref<T> | undefined>): RefCallback<T> {
  return useCallback(
    (node: T | null) => {
      const cleanups = refs.map((ref) => assign(ref, node));
      return () => {
        refs.forEach((ref, i) => {
          const cleanup = cleanups[i];
          if (typeof cleanup === "function") cleanup();
          else assign(ref, null);
        });
      };
    },
    // The refs themselves are the dependencies: a new ref means a new callback.
    refs,
  );
}
