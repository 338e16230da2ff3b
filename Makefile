# make run   - set up, build and start Quorbel
# make test  - set up, build and run every test
# make build - set up and build into build/
# make bench - start-up and memory (empty and with a large list), idle and timing benchmarks of the program, dictation, and the document benchmarks

SHELL := /bin/bash
BUILD ?= build
JOBS ?= $(shell nproc)

APT_PACKAGES := cmake ninja-build g++ pkg-config \
  libgtk-3-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev nlohmann-json3-dev libsodium-dev \
  libbrotli-dev libsecret-1-dev libdbusmenu-glib-dev libcanberra-dev libx11-dev libpulse-dev \
  libpocketsphinx-dev pocketsphinx-en-us pulseaudio flite libgtest-dev libgmock-dev \
  xvfb xauth x11-utils webkit2gtk-driver xdotool openbox dbus-daemon libglib2.0-bin gnome-keyring \
  python3 python3-gi python3-dbus python3-pytest gir1.2-glib-2.0 openssl chromium

.PHONY: deps build test test-native test-web test-e2e run bench clean

deps: .deps-apt web/node_modules/.package-lock.json

.deps-apt: Makefile
	@missing=""; command -v node >/dev/null || missing="nodejs"; command -v npm >/dev/null || missing="$$missing npm"; \
	for p in $(APT_PACKAGES); do dpkg-query -W -f='$${db:Status-Abbrev}' $$p 2>/dev/null | grep -q '^ii' || missing="$$missing $$p"; done; \
	if [ -n "$${missing// /}" ]; then \
	  echo "Installing:$$missing"; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi
	@touch $@

web/node_modules/.package-lock.json: web/package.json web/package-lock.json | .deps-apt
	cd web && npm ci --no-audit --no-fund --loglevel=error
	@touch $@

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test-web: deps
	cd web && npx tsc --noEmit -p . && npx vitest run

test-native: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-e2e: build
	QUORBEL_BUILD=$(abspath $(BUILD)) /usr/bin/python3 -m pytest -q tests/e2e

test: build
	$(MAKE) --no-print-directory test-web
	$(MAKE) --no-print-directory test-native
	$(MAKE) --no-print-directory test-e2e

run: build
	./$(BUILD)/quorbel

bench: build
	/usr/bin/python3 tests/bench/startup.py $(BUILD)
	/usr/bin/python3 tests/bench/watcher_idle.py $(BUILD)
	/usr/bin/python3 tests/bench/timings.py $(BUILD)
	/usr/bin/python3 tests/bench/list_frame.py $(BUILD)
	/usr/bin/python3 tests/bench/list_rows.py $(BUILD)
	/usr/bin/python3 tests/bench/board_activity.py $(BUILD)
	/usr/bin/python3 tests/bench/quick_add.py $(BUILD)
	/usr/bin/python3 tests/bench/assistant_context.py $(BUILD)
	/usr/bin/python3 tests/bench/reminder_sync.py $(BUILD)
	/usr/bin/python3 tests/bench/trackers.py $(BUILD)
	/usr/bin/python3 tests/bench/dictation.py $(BUILD)
	/usr/bin/python3 tests/bench/when_field.py $(BUILD)
	/usr/bin/python3 tests/bench/task_sheet.py $(BUILD)
	cd web && npx vitest bench --run

clean:
	rm -rf $(BUILD) web/dist
