# The front door. `make test` installs what is missing, builds everything and runs every suite.

SHELL := /bin/bash
PRESET ?= $(if $(CI),ci,default)
BUILD_DIR := build

.PHONY: deps deps-debian deps-npm build ui host run test test-suites test-alone test-host test-ui test-e2e test-e2e-readings test-real test-real-figures soak test-windows windows-installer lint bench fuzz clean

# How wide `make test` runs, from the machine's cores: how many suites side by side (make's jobs,
# unless -j is given), CTest's jobs, Vitest's and Playwright's workers, each a share of the cores
# so that the suites side by side do not starve one another. Two cores run the suites one after
# another.
CORES := $(shell nproc 2>/dev/null || echo 1)
clamp = $(shell n=$$(( $(1) )); echo $$(( n < $(2) ? $(2) : n > $(3) ? $(3) : n )))
SUITE_JOBS ?= $(call clamp,$(CORES) / 4,1,4)
CTEST_JOBS ?= $(call clamp,$(CORES) / 3,1,8)
E2E_WORKERS ?= $(call clamp,$(CORES) / 4,1,6)
VITEST_WORKERS ?= $(call clamp,$(CORES) / 4,1,8)

deps: deps-debian deps-npm

deps-debian:
	@scripts/install-debian-packages.sh scripts/debian-packages/*.txt

# npm ci only when the lock file changed since the last install.
deps-npm: node_modules/.installed
node_modules/.installed: package-lock.json | deps-debian
	npm ci --no-audit --no-fund
	@touch $@

build: deps ui host

# dist/ is built again only when what it is built from changed since the last build that finished:
# the stamp is written after one and removed before one (and by `make run`, whose dist/ has other
# settings), so an interrupted build is never taken for a finished one.
# Only `make run UI=v3` builds with the design setting; an exported one never reaches these builds.
UI_STAMP := $(BUILD_DIR)/.dist-built
UI_INPUTS = $(shell find ui -type f ! -name '*.test.ts' ! -name '*.test.tsx') vite.config.ts tailwind.config.ts postcss.config.js tsconfig.json \
	package.json node_modules/.installed
ui: $(UI_STAMP)
$(UI_STAMP): $(UI_INPUTS) $(if $(wildcard dist/index.html),,ui-missing)
	@mkdir -p $(@D) $(TIMES_DIR) && rm -f $@ && date +%s > $(TIMES_DIR)/ui.start
	env -u VITE_UI_V3 npm run build
	@touch $@ && date +%s > $(TIMES_DIR)/ui.end
.PHONY: ui-missing
ui-missing:

host: deps-debian ui
	$(suite_start)
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)
	$(suite_end)

# Needs an X11 display: a desktop session, or `xvfb-run make run` on a machine without one. Without
# BOX_URL the program talks to the fake box of the UI tests (demo profiles, notifications), started
# here on 127.0.0.1:$(FAKEBOX_PORT) in a session of its own so that the whole group stops with the
# program. The UI is built with that address as its default box; `make build` and `make test` build
# dist/ again without it, so no other target ever ships it. `UI=v3` builds with the design setting
# that stores "ui_v3" = "1" once when the key is absent, so the v3 design can be tried: no screen
# offers the switch.
# The fake box's companion, the fake pairing service on $(FAKEPAIRING_PORT), redeems the demo code
# VLM1-DEMO-2024; `PAIRING_URL=...` names another service. `FAKEBOX_OFFLINE=1` starts the fake box
# with its API switched off (`curl -X POST http://127.0.0.1:$(FAKEBOX_PORT)/__fake/online`).
FAKEBOX_PORT ?= 8765
FAKEPAIRING_PORT ?= 8766
RUN_BOX_URL = $(or $(BOX_URL),http://127.0.0.1:$(FAKEBOX_PORT))
RUN_PAIRING_URL = $(or $(PAIRING_URL),$(if $(BOX_URL),,http://127.0.0.1:$(FAKEPAIRING_PORT)))
RUN_UI_V3 = $(if $(filter v3,$(UI)),1,)
run: deps
	@rm -f $(UI_STAMP)
	env -u VITE_UI_V3 VITE_BOX_URL='$(RUN_BOX_URL)' VITE_PAIRING_URL='$(RUN_PAIRING_URL)' $(if $(RUN_UI_V3),VITE_UI_V3=1,) npm run build
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)
	@if [ -n '$(BOX_URL)' ]; then exec $(BUILD_DIR)/velmora; fi; \
	FAKEBOX_PORT=$(FAKEBOX_PORT) FAKEPAIRING_PORT=$(FAKEPAIRING_PORT) FAKEBOX_OFFLINE='$(FAKEBOX_OFFLINE)' \
	setsid npm run --silent fakebox & fakebox=$$!; \
	trap 'kill -TERM -- -'$$fakebox' 2>/dev/null' EXIT; trap 'exit 130' INT TERM; \
	until (exec 3<>/dev/tcp/127.0.0.1/$(FAKEBOX_PORT)) 2>/dev/null; do \
		kill -0 $$fakebox 2>/dev/null || { echo "the fake box did not start" >&2; exit 1; }; \
		sleep 0.2; \
	done; \
	$(BUILD_DIR)/velmora

# Every suite: those that share no outputs side by side (SUITE_JOBS of them, or as many as -j
# says), then those that need the machine to themselves one after another, then one line per suite
# with its own wall time (build/suite-times/).
TIMES_DIR := $(BUILD_DIR)/suite-times
test:
	@rm -rf $(TIMES_DIR) && mkdir -p $(TIMES_DIR) && date +%s > $(TIMES_DIR)/.start
	@status=0; \
	$(MAKE) --no-print-directory $(if $(filter -j%,$(MAKEFLAGS)),,-j$(SUITE_JOBS) -Otarget) test-suites \
		|| status=$$?; \
	[ $$status -ne 0 ] || $(MAKE) --no-print-directory -j1 test-alone || status=$$?; \
	scripts/print-suite-times.sh $(TIMES_DIR); exit $$status

# The real suite first: it runs its files one at a time, so it is the longest.
test-suites: build test-real lint test-host test-ui test-e2e fuzz test-windows
test-alone: test-real-figures test-e2e-readings

# Each suite's recipe starts and ends with these; a suite that failed has no end. The host's
# recipe runs again in the second phase (its suites depend on it) and finds nothing to build: a
# mark already ended is kept, so the line shows the build that did the work.
suite_start = @mkdir -p $(TIMES_DIR) && { [ -e $(TIMES_DIR)/$@.end ] || date +%s > $(TIMES_DIR)/$@.start; }
suite_end = @[ -e $(TIMES_DIR)/$@.end ] || date +%s > $(TIMES_DIR)/$@.end

test-host: host
	$(suite_start)
	ctest --preset $(PRESET) -j$(CTEST_JOBS)
	$(suite_end)

test-ui: deps-npm
	$(suite_start)
	npm test -- --minWorkers=1 --maxWorkers=$(VITEST_WORKERS)
	$(suite_end)

# The pages in Debian's Chromium under the fake host, served from dist/, E2E_WORKERS files at a
# time; the readings (frame costs and timings, printed, never asserted) alone afterwards.
test-e2e: ui
	$(suite_start)
	E2E_WORKERS=$(E2E_WORKERS) npx playwright test --project=pages
	$(suite_end)

# Needs the machine to itself: its figures are readings of the machine's own speed.
test-e2e-readings: ui
	$(suite_start)
	npx playwright test --project=readings --no-deps
	$(suite_end)

# The real web UI in a test-only build of the real program under Xvfb, against the fake box on a
# loopback port held for the whole run, with a private session bus and keyring
# (scripts/run-real-suite.sh). Its soak (tests/real/soak.ts) runs for 3 minutes here. Its files
# share that one box port and display, so they run one at a time.
REAL_FIGURES := tests/real/figures.e2e.ts
test-real: deps ui host
	$(suite_start)
	VELMORA_SOAK_MINUTES=3 scripts/run-real-suite.sh $(PRESET) $(filter-out $(REAL_FIGURES),$(sort $(wildcard tests/real/*.e2e.ts)))
	$(suite_end)

# Needs the machine to itself: the real program's start-up times, memory and frame times, beside a
# bare WebKitGTK program's.
test-real-figures: deps ui host
	$(suite_start)
	scripts/run-real-suite.sh $(PRESET) $(REAL_FIGURES)
	$(suite_end)

# The soak alone, for SOAK_MINUTES: a long session under load with faults on the way, ending with
# its table of memory, bridge round trips, messages and page errors (also in
# build/real/soak-<minutes>min.txt).
SOAK_MINUTES ?= 30
soak: deps ui host
	VELMORA_SOAK_MINUTES=$(SOAK_MINUTES) scripts/run-real-suite.sh $(PRESET) tests/real/soak.e2e.ts

# The Windows program and services cross-built with MinGW-w64 and their tests run under Wine (fresh
# prefix, Xvfb); the windows and their web views, the program's among them, once more at a scale
# of 150 %.
WINDOWS_PRESET := $(if $(CI),windows-ci,windows)
# Both runs start from a copy of one prefix made fresh for this run.
WINDOWS_FRESH_PREFIX := build/windows/wine-prefix-fresh
test-windows: windows-installer
	$(suite_start)
	cmake --build --preset $(WINDOWS_PRESET)
	rm -rf $(WINDOWS_FRESH_PREFIX)
	VELMORA_WINDOWS_FRESH_PREFIX=$(abspath $(WINDOWS_FRESH_PREFIX)) \
		scripts/run-windows-tests.sh build/windows/bin/velmora_windows_tests.exe
	VELMORA_WINDOWS_FRESH_PREFIX=$(abspath $(WINDOWS_FRESH_PREFIX)) VELMORA_WINDOWS_DPI=144 VELMORA_WINDOWS_SCREEN=2560x1600x24 \
		scripts/run-windows-tests.sh build/windows/bin/velmora_windows_tests.exe --gtest_filter='Win32Window.*:WebView2Views.*:Program.Starts*'
	rm -rf $(WINDOWS_FRESH_PREFIX)
	$(suite_end)

# The per-user installer build/windows/bin/velmora-setup-<version>.exe, built with Debian's makensis.
# WINDOWS_CLIENT_DIR names the folder with the netbird.exe and wintun.dll to ship; without it the
# tests' stand-in client goes in. The web UI is embedded as for Linux: the table the Linux build
# wrote from the same dist/, taken as it is.
windows-installer: deps-debian ui host
	$(suite_start)
	cmake --preset $(WINDOWS_PRESET) -DVELMORA_NATIVE_BUILD_DIR='$(abspath $(BUILD_DIR))' \
		$(if $(WINDOWS_CLIENT_DIR),-DVELMORA_WINDOWS_CLIENT_DIR='$(abspath $(WINDOWS_CLIENT_DIR))')
	cmake --build --preset $(WINDOWS_PRESET) --target windows-installer
	$(suite_end)

lint: deps
	$(suite_start)
	scripts/check-readme.sh
	scripts/check-platform-includes.sh
	scripts/check-layer-includes.sh
	node scripts/check-unit-order.mjs
	scripts/build-symbol-fonts.py --check
	git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
	npm run typecheck
	npm run lint
	npm run format:check
	$(suite_end)

# libFuzzer over the argument decoder and the bridge's envelope parser, each for a bounded run. New
# inputs go to build-fuzz/corpus/, the seeds in tests/fuzz/seeds/ stay as they are.
FUZZ_DIR := build-fuzz
FUZZ_RUNS ?= 200000
FUZZ_SECONDS ?= 15
fuzz: deps-debian
	$(suite_start)
	cmake -S tests/fuzz -B $(FUZZ_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(FUZZ_DIR)
	@for target in argument_decoder envelope; do \
		seeds=tests/fuzz/seeds/$${target/argument_/}; corpus=$(FUZZ_DIR)/corpus/$$target; \
		mkdir -p $$corpus; \
		$(FUZZ_DIR)/$${target}_fuzz -runs=$(FUZZ_RUNS) -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
			-print_final_stats=1 $$corpus $$seeds || exit 1; \
	done
	$(suite_end)

# Needs the machine to itself: by hand, never beside other work.
bench: build
	$(BUILD_DIR)/tests/host/velmora_benchmarks

clean:
	rm -rf $(BUILD_DIR) build-asan $(FUZZ_DIR) dist
