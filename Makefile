# The front door. `make test` installs what is missing, builds everything and runs every suite.

SHELL := /bin/bash
PRESET ?= $(if $(CI),ci,default)
BUILD_DIR := build

.PHONY: deps deps-debian deps-npm build ui host run test test-host test-ui lint bench clean

deps: deps-debian deps-npm

deps-debian:
	@scripts/install-debian-packages.sh scripts/debian-packages/*.txt

# npm ci only when the lock file changed since the last install.
deps-npm: node_modules/.installed
node_modules/.installed: package-lock.json | deps-debian
	npm ci --no-audit --no-fund
	@touch $@

build: deps ui host

ui: deps-npm
	npm run build

host: deps-debian
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)

# Needs an X11 display: a desktop session, or `xvfb-run make run` on a machine without one.
run: build
	$(BUILD_DIR)/velmora

test: build lint test-host test-ui

test-host:
	ctest --preset $(PRESET)

test-ui:
	npm test

lint: deps
	scripts/check-platform-includes.sh
	git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
	npm run typecheck
	npm run lint
	npm run format:check

bench: build
	$(BUILD_DIR)/tests/host/velmora_benchmarks

clean:
	rm -rf $(BUILD_DIR) build-asan dist
