"""Dictation in the real program: the page's client starts the native engine, a sentence
spoken by flite goes into the sound server's pipe source, and the words come back as
"speech://text" events, then the final text and "speech://end"."""

from __future__ import annotations

import pytest

from harness import ROOT, Driver, wait_for
from sound import SoundDesktop, dictation_bundle

SENTENCE = "remind me to buy milk tomorrow"


@pytest.fixture
def sound_desktop():
    d = SoundDesktop()
    yield d
    d.close()


def start_dictation(app):
    app.eval("main", dictation_bundle(ROOT / "web") + "\nwindow.__quorbelDictation = __quorbelDictation; return true;")
    return app.eval_async("main", """
        const d = window.__quorbelDictation;
        window.heard = [];
        // Every event as the page sees it, beside what the client hands on.
        for (const name of ["speech://text", "speech://end"])
          window.__QUORBEL__.listen(name, (e) => window.heard.push({ event: name, payload: e.payload }));
        window.said = [];
        d.speechAvailable().then((available) => d.startDictation({
          onText: (text, final) => window.said.push({ text, final }),
          onLevel: () => {},
          onError: (message) => window.said.push({ error: message }),
          onEnd: () => window.said.push({ end: true }),
        }).then((handle) => { window.dictation = handle; done({ available }); },
                (error) => done({ available, refused: error.message })));
    """, timeout=60)


def test_a_spoken_sentence_arrives_as_text_then_the_final_text_and_the_end(sound_desktop):
    app = Driver(sound_desktop)
    try:
        app.wait_ready("main")
        assert start_dictation(app) == {"available": True}
        sound_desktop.wait_for_capture()
        sound_desktop.play(sound_desktop.silence(0.3) + sound_desktop.speech(SENTENCE) + sound_desktop.silence(0.5))
        wait_for(lambda: any("milk" in s.get("text", "") for s in app.eval("main", "return window.said")),
                 timeout=60, what="words while listening")
        app.eval("main", "window.dictation.stop(); return true;")
        wait_for(lambda: {"end": True} in app.eval("main", "return window.said"), timeout=60, what="the end")

        said = app.eval("main", "return window.said")
        assert said[-2:] == [{"text": SENTENCE, "final": True}, {"end": True}]
        assert all(not s["final"] for s in said[:-2]), said
        heard = app.eval("main", "return window.heard")
        texts = [h for h in heard if h["event"] == "speech://text"]
        assert len(texts) >= 2 and not texts[0]["payload"]["final"]
        assert heard[-1] == {"event": "speech://end", "payload": None}
        assert heard[-2] == {"event": "speech://text", "payload": {"text": SENTENCE, "final": True}}
        wait_for(lambda: sound_desktop.capture_streams() == 0, what="the microphone closed")
    finally:
        app.close()
