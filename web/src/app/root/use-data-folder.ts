// The folder the list lives in when the user chose one; the store file otherwise.

import { useCallback, useEffect, useRef, useState } from "react";
import { isDesktopShell, readDataFolder, setDataFolder } from "../../lib/persistence";
import { open } from "../../lib/shell/dialog";
import type { TodoList } from "../../lib/todo-list";

export const DATA_FOLDER_TITLE = "Where should Quorbel keep its data?";

export interface DataFolder {
  folder: string | null;
  choose(): Promise<void>;
  reset(): Promise<void>;
}

export function useDataFolder(list: TodoList | null): DataFolder {
  const [folder, setFolder] = useState<string | null>(null);
  const current = useRef(list);
  current.current = list;

  useEffect(() => {
    if (!isDesktopShell()) return;
    let live = true;
    readDataFolder().then((value) => live && setFolder(value));
    return () => {
      live = false;
    };
  }, []);

  const move = useCallback(async (to: string | null) => {
    const doc = current.current;
    if (!doc) return;
    try {
      await setDataFolder(to, doc);
      setFolder(to);
    } catch (error) {
      console.error("[quorbel] the data folder did not change", error);
    }
  }, []);

  const choose = useCallback(async () => {
    if (!current.current) return;
    let picked: string | null;
    try {
      picked = await open({ directory: true, multiple: false, title: DATA_FOLDER_TITLE });
    } catch (error) {
      console.error("[quorbel] folder dialog failed", error);
      return;
    }
    if (typeof picked === "string" && picked !== "") await move(picked);
  }, [move]);

  const reset = useCallback(() => move(null), [move]);

  return { folder, choose, reset };
}
