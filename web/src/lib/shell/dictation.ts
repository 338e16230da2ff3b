// Dictation for the main window: inside the shell through the native engine's commands and
// "speech://" events, in a plain browser through the browser's own speech recognition with a
// microphone level meter of our own.
//
// Native commands: speech_available {} -> boolean; speech_start {locale} -> null or an error;
//   speech_stop {keep} -> null. Events: "speech://text" {text, final}, "speech://level" number,
//   "speech://error" string, "speech://end" null.

import { inShell, invoke, listen } from "./bridge";

export interface DictationHandlers {
  onText(text: string, final: boolean): void;
  onLevel?(level: number): void;
  onError(message: string): void;
  onEnd(): void;
}

export interface DictationHandle {
  /** Finishes listening: the last text and then the end still arrive. */
  stop(): void;
  /** Ends at once; no handler is called any more. */
  cancel(): void;
}

/** The whole text heard so far, as the native side sends it. */
export interface SpeechText {
  text: string;
  final: boolean;
}

export const browserErrorMessages: Record<string, string> = {
  "not-allowed": "Quorbel needs the microphone. Allow it in the browser, or type instead.",
  "service-not-allowed": "Speech isn't available in this browser. Type instead.",
  "audio-capture": "No microphone found.",
  "no-speech": "Didn't catch anything. Try again, or type.",
  network: "Speech recognition needs a connection in this browser.",
};
const OTHER_BROWSER_ERROR = "Listening stopped. Try again, or type.";

export function browserErrorMessage(code: string): string {
  return browserErrorMessages[code] ?? OTHER_BROWSER_ERROR;
}

// Asked once per page load: permissions changed later show at the next load.
let available: Promise<boolean> | undefined;

export function speechAvailable(): Promise<boolean> {
  if (!inShell()) return Promise.resolve(false);
  available ??= invoke<boolean>("speech_available").then(
    (answer) => answer === true,
    () => false,
  );
  return available;
}

export async function canDictate(): Promise<boolean> {
  if (inShell()) return speechAvailable();
  return recogniserClass() !== undefined && typeof navigator !== "undefined" && !!navigator.mediaDevices;
}

export function startDictation(handlers: DictationHandlers): Promise<DictationHandle> {
  return inShell() ? startNative(handlers) : startInBrowser(handlers);
}

function pageLanguage(): string | undefined {
  return typeof navigator === "undefined" ? undefined : navigator.language || undefined;
}

// ---- inside the shell ----

async function startNative(handlers: DictationHandlers): Promise<DictationHandle> {
  let stopped = false;
  let unsubscribers: (() => void)[] = [];
  const release = () => {
    stopped = true;
    for (const unsubscribe of unsubscribers) unsubscribe();
    unsubscribers = [];
  };

  unsubscribers = await Promise.all([
    listen<SpeechText>("speech://text", ({ payload }) => {
      if (!stopped) handlers.onText(payload.text, payload.final);
    }),
    listen<number>("speech://level", ({ payload }) => {
      if (!stopped) handlers.onLevel?.(payload);
    }),
    listen<string>("speech://error", ({ payload }) => {
      if (!stopped) handlers.onError(payload);
    }),
    listen<null>("speech://end", () => {
      if (stopped) return;
      release();
      handlers.onEnd();
    }),
  ]);

  try {
    await invoke("speech_start", { locale: pageLanguage() ?? "" });
  } catch (error) {
    release();
    throw new Error(error instanceof Error ? error.message : String(error));
  }

  return {
    stop() {
      invoke("speech_stop", { keep: true }).catch(() => {});
    },
    cancel() {
      release();
      invoke("speech_stop", { keep: false }).catch(() => {});
    },
  };
}

// ---- in a plain browser ----

interface RecognitionAlternative {
  transcript: string;
}
interface RecognitionResult {
  readonly isFinal: boolean;
  readonly length: number;
  [index: number]: RecognitionAlternative;
}
interface RecognitionResultEvent {
  readonly results: ArrayLike<RecognitionResult>;
}
interface RecognitionErrorEvent {
  readonly error: string;
}
interface Recogniser {
  lang: string;
  continuous: boolean;
  interimResults: boolean;
  onresult: ((event: RecognitionResultEvent) => void) | null;
  onerror: ((event: RecognitionErrorEvent) => void) | null;
  onend: (() => void) | null;
  start(): void;
  stop(): void;
  abort(): void;
}
type RecogniserClass = new () => Recogniser;

function recogniserClass(): RecogniserClass | undefined {
  if (typeof window === "undefined") return undefined;
  const w = window as unknown as { SpeechRecognition?: RecogniserClass; webkitSpeechRecognition?: RecogniserClass };
  return w.SpeechRecognition ?? w.webkitSpeechRecognition;
}

const METER_SAMPLES = 1024;

/** Reports the microphone's loudness every frame until the returned stop is called. */
function startLevelMeter(onLevel: (level: number) => void): () => void {
  let stopped = false;
  let frame = 0;
  let stream: MediaStream | undefined;
  let context: AudioContext | undefined;
  const stop = () => {
    stopped = true;
    cancelAnimationFrame(frame);
    stream?.getTracks().forEach((track) => track.stop());
    stream = undefined;
    context?.close().catch(() => {});
    context = undefined;
  };
  void (async () => {
    try {
      const media = await navigator.mediaDevices.getUserMedia({ audio: true });
      if (stopped) {
        media.getTracks().forEach((track) => track.stop());
        return;
      }
      stream = media;
      context = new AudioContext();
      const analyser = context.createAnalyser();
      analyser.fftSize = METER_SAMPLES;
      context.createMediaStreamSource(media).connect(analyser);
      const samples = new Float32Array(METER_SAMPLES);
      const tick = () => {
        if (stopped) return;
        analyser.getFloatTimeDomainData(samples);
        let sum = 0;
        for (const x of samples) sum += x * x;
        onLevel(Math.min(1, Math.sqrt(sum / METER_SAMPLES) * 6));
        frame = requestAnimationFrame(tick);
      };
      frame = requestAnimationFrame(tick);
    } catch {
      // No permission or no microphone: dictation goes on without a level.
    }
  })();
  return stop;
}

async function startInBrowser(handlers: DictationHandlers): Promise<DictationHandle> {
  const Recognition = recogniserClass();
  if (!Recognition) throw new Error(browserErrorMessage("service-not-allowed"));
  const recognition = new Recognition();
  recognition.lang = pageLanguage() ?? "en-US";
  recognition.continuous = true;
  recognition.interimResults = true;

  let live = true;
  // Only a caller that shows the level needs the microphone a second time.
  const { onLevel } = handlers;
  const stopMeter = onLevel ? startLevelMeter((level) => live && onLevel(level)) : () => {};

  recognition.onresult = (event) => {
    const results = Array.from(event.results);
    const text = results.map((result) => result[0]?.transcript ?? "").join("");
    const final = results.every((result) => result.isFinal);
    if (live) handlers.onText(text.trim(), final);
  };
  recognition.onerror = (event) => {
    if (event.error === "aborted" || !live) return;
    handlers.onError(browserErrorMessage(event.error));
  };
  recognition.onend = () => {
    stopMeter();
    if (live) handlers.onEnd();
  };

  try {
    recognition.start();
  } catch (error) {
    live = false;
    stopMeter();
    throw new Error(error instanceof Error ? error.message : String(error));
  }

  return {
    stop() {
      recognition.stop();
    },
    cancel() {
      live = false;
      recognition.abort();
      stopMeter();
    },
  };
}
