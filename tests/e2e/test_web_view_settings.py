"""How the web views map to the desktop: the page's language follows the locale."""

import pytest


def run_with(desktop, monkeypatch, **variables):
    """The app's environment with `variables` set (None takes one out)."""
    base = desktop.env

    def env(bus=True):
        merged = base(bus)
        for name, value in variables.items():
            if value is None:
                merged.pop(name, None)
            else:
                merged[name] = value
        return merged

    monkeypatch.setattr(desktop, "env", env)


LANGUAGE = """return [navigator.language, navigator.languages, Intl.DateTimeFormat().resolvedOptions().locale]"""


@pytest.mark.parametrize("variables, tag", [
    ({"LANG": "de_DE.UTF-8", "LC_ALL": None, "LC_TIME": None}, "de-DE"),
    ({"LANG": "de_DE.UTF-8", "LC_ALL": "C", "LC_TIME": None}, "en-US"),
    ({"LANG": "de_DE.UTF-8", "LC_ALL": None, "LC_TIME": "pt_BR.UTF-8"}, "pt-BR"),
], ids=["lang", "lc-all-c", "lc-time"])
def test_the_page_language_follows_the_locale(desktop, start_app, monkeypatch, variables, tag):
    run_with(desktop, monkeypatch, **variables)
    app = start_app()
    for label in ("main", "popover"):
        app.wait_ready(label)
        assert app.eval(label, LANGUAGE) == [tag, [tag], tag], label
