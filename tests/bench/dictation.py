"""Dictation in the real program (not a test): the engine's share of one core while it listens
to a 3-second sentence played in real time, how soon the final text follows speech_stop with
keep true, and that no engine thread is left once a session has ended.
Usage: dictation.py BUILD_DIR [N]"""

import os
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
from harness import ROOT, Driver, wait_for  # noqa: E402
from sound import SoundDesktop, dictation_bundle  # noqa: E402

SENTENCE = "remind me to buy milk and eggs tomorrow morning"  # about 3 s in flite's voice
ENGINE_THREADS = ("speech-decoder", "speech-capture", "speech-stop")
TICK = os.sysconf("SC_CLK_TCK")


def engine_threads(pid: int) -> dict[int, float]:
    """CPU seconds so far of each of the engine's threads in the app."""
    out = {}
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            if (task / "comm").read_text().strip() not in ENGINE_THREADS:
                continue
            fields = (task / "stat").read_text().rsplit(")", 1)[1].split()
            out[int(task.name)] = (int(fields[11]) + int(fields[12])) / TICK
        except (OSError, IndexError, ValueError):
            continue
    return out


def start(app) -> None:
    app.eval("main", """
        const d = window.__quorbelDictation;
        window.said = [];
        d.startDictation({
          onText: (text, final) => window.said.push({ text, final, at: performance.now() }),
          onError: (message) => window.said.push({ error: message }),
          onEnd: () => window.said.push({ end: true }),
        }).then((handle) => { window.dictation = handle; });
        return true;
    """)


def one_session(app, desktop, pid, sentence: bytes):
    start(app)
    wait_for(lambda: app.eval("main", "return !!window.dictation"), what="dictation started")
    desktop.wait_for_capture()
    # Listening from here: the model is loaded and the microphone open.
    before = engine_threads(pid)
    began = time.monotonic()
    desktop.play(desktop.silence(0.3) + sentence + desktop.silence(0.3), paced=True)
    wall = time.monotonic() - began
    after = engine_threads(pid)
    used = sum(after.get(tid, 0.0) - before.get(tid, 0.0) for tid in after)
    app.eval("main", """
        window.stoppedAt = performance.now();
        window.dictation.stop();
        return true;
    """)
    wait_for(lambda: {"end": True} in app.eval("main", "return window.said"), timeout=60, what="the end")
    said = app.eval("main", "return window.said")
    final = next(s for s in said if s.get("final"))
    latency = final["at"] - app.eval("main", "return window.stoppedAt")
    wait_for(lambda: not engine_threads(pid), timeout=30, what="the engine's threads to end")
    return used / wall, latency, final["text"]


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    desktop = SoundDesktop()
    try:
        app = Driver(desktop, binary=build / "quorbel-automation")
        app.wait_ready("main")
        pid = app.app_pid()
        app.eval("main", dictation_bundle(ROOT / "web") + "\nwindow.__quorbelDictation = __quorbelDictation; return true;")
        idle_before = engine_threads(pid)
        sentence = desktop.speech(SENTENCE)
        shares, latencies, texts = [], [], []
        for _ in range(runs):
            share, latency, text = one_session(app, desktop, pid, sentence)
            shares.append(share)
            latencies.append(latency)
            texts.append(text)
        time.sleep(2)
        idle_after = engine_threads(pid)
        app.close()
    finally:
        desktop.close()

    print(f"dictation: sentence of {len(sentence) / 32000:.1f} s, heard as {texts!r}")
    print(f"dictation: engine CPU while listening: median {statistics.median(shares) * 100:.0f}% of one core "
          f"(max {max(shares) * 100:.0f}%, n={len(shares)}; bar 50%) "
          f"{'met' if max(shares) <= 0.5 else 'NOT MET'}")
    print(f"dictation: final text after speech_stop (keep true): median {statistics.median(latencies):.0f} ms "
          f"(max {max(latencies):.0f} ms, n={len(latencies)}; bar 1000 ms) "
          f"{'met' if max(latencies) <= 1000 else 'NOT MET'}")
    print(f"dictation: engine threads with no session: {len(idle_before)} before, {len(idle_after)} after "
          f"(bar 0) {'met' if not idle_before and not idle_after else 'NOT MET'}")


if __name__ == "__main__":
    main()
