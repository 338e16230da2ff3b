// The one call taken from React's scheduler (the copy react-dom runs on), which ships untyped.
declare module "scheduler" {
  export function unstable_forceFrameRate(fps: number): void;
}
