/** The fetch a page's outside requests use: inside the window shell its HTTP client (loaded on
 * first use, so pages that never go out don't carry it); in a plain browser, the page's own. */
export type PageFetch = (input: RequestInfo | URL, init?: RequestInit) => Promise<Response>;

let loading: Promise<PageFetch> | null = null;

export function loadNativeFetch(): Promise<PageFetch> {
  loading ??= (async () => {
    const { inShell } = await import("./bridge");
    if (!inShell()) return (input, init) => globalThis.fetch(input, init);
    const { shellFetch } = await import("./http");
    return shellFetch;
  })();
  return loading;
}
