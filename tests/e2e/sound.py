"""A private PulseAudio server for the end-to-end tests and the bench: a pipe source is the
microphone (16 kHz mono, written by the test), flite speaks the sentences, and the app finds
the server through PULSE_SERVER. Started here and stopped by its pid with the desktop."""

from __future__ import annotations

import os
import subprocess
import time
import wave
from pathlib import Path

from harness import Desktop, wait_for

RATE = 16000


class SoundDesktop(Desktop):
    """A desktop whose sound server has a pipe source as its only microphone."""

    def __init__(self):
        super().__init__()
        self.pulse_dir = self.tmp / "pulse"
        self.pulse_dir.mkdir()
        self.socket = self.pulse_dir / "native"
        self.fifo = self.pulse_dir / "mic.fifo"
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(self.pulse_dir),
            "XDG_RUNTIME_DIR": str(self.pulse_dir),
            "XDG_CONFIG_HOME": str(self.pulse_dir),
        }
        self.pulse = self.spawn(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
             "-L", f"module-native-protocol-unix auth-anonymous=1 socket={self.socket}",
             "-L", f"module-pipe-source source_name=mic file={self.fifo} format=s16le rate={RATE} channels=1"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: "Server Name" in self.pactl("info"), what="the sound server")
        self._mic = None

    def env(self, bus=True) -> dict:
        env = super().env(bus)
        env["PULSE_SERVER"] = f"unix:{self.socket}"
        return env

    def pactl(self, *args) -> str:
        done = subprocess.run(["pactl", *args], env={**os.environ, "PULSE_SERVER": f"unix:{self.socket}"},
                              capture_output=True, text=True, timeout=10)
        return done.stdout

    def capture_streams(self) -> int:
        return len([line for line in self.pactl("list", "short", "source-outputs").splitlines() if line.strip()])

    def wait_for_capture(self, timeout=60.0):
        wait_for(lambda: self.capture_streams() > 0, timeout=timeout, what="the app's microphone stream")

    def play(self, samples: bytes, paced=False):
        """Writes 16-bit samples into the microphone, at once or in real time (100 ms chunks)."""
        if self._mic is None:
            self._mic = open(self.fifo, "wb", buffering=0)
        chunk = RATE // 10 * 2
        for i in range(0, len(samples), chunk):
            self._mic.write(samples[i:i + chunk])
            if paced:
                time.sleep(0.1)

    def speech(self, sentence: str) -> bytes:
        wav = self.pulse_dir / "sentence.wav"
        subprocess.run(["flite", "-voice", "kal16", "-t", sentence, "-o", str(wav)], check=True, timeout=60)
        with wave.open(str(wav)) as w:
            assert w.getframerate() == RATE and w.getnchannels() == 1 and w.getsampwidth() == 2
            return w.readframes(w.getnframes())

    @staticmethod
    def silence(seconds: float) -> bytes:
        return bytes(int(seconds * RATE) * 2)

    def close(self):
        if self._mic is not None:
            self._mic.close()
            self._mic = None
        super().close()


def dictation_bundle(web: Path) -> str:
    """The page's dictation client as one script that sets `window.__quorbelDictation`."""
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        out = Path(tmp) / "dictation.js"
        subprocess.run(["npx", "rolldown", "src/lib/shell/dictation.ts", "--format", "iife", "--name",
                        "__quorbelDictation", "-o", str(out)], cwd=web, check=True, capture_output=True, timeout=120)
        return out.read_text()
