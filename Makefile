# make run   builds the programs and starts ZARVIK in a window (or the terminal)
# make test  installs what the tests need, builds everything and runs the whole test suite,
#            then again under AddressSanitizer and UndefinedBehaviorSanitizer, then runs
#            every fuzz target for a bounded time
# make install    builds what it installs and installs the programs, their data, manual
#                 pages, menu entry, icons and metadata under PREFIX (/usr/local); DESTDIR,
#                 when set, goes in front of every path
# make uninstall  removes what make install put under PREFIX (and DESTDIR), and the
#                 directories it made there
# make deb        builds the Debian package $(BUILD)/zarvik_VERSION_ARCH.deb
# Only make test and make bench install more than building and running need
# (scripts/install-deps); make install installs nothing once the build is there.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 45
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

# Every sanitizer report goes to a file under the build directory as well as failing the
# process, so a report from a program that a test started and whose status it ignored still
# fails the run.
SANITIZER_LOGS = $(abspath $(ASAN_BUILD))/sanitizer-logs
SANITIZER_ENV = \
  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:log_path=$(SANITIZER_LOGS)/report \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:log_path=$(SANITIZER_LOGS)/report \
  LSAN_OPTIONS=suppressions=$(abspath tests/lsan.supp):print_suppressions=0

.PHONY: all build run test test-plain test-asan test-fuzz deps test-deps deb-deps bench install \
        uninstall deb clean

all: build

deps:
	@bash scripts/install-deps

test-deps:
	@bash scripts/install-deps --test

deb-deps:
	@bash scripts/install-deps --deb

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# $(call quiet_build,TARGETS): the build of only those targets, its lines kept in
# $(BUILD)/build.log and shown only when it fails. The log is removed first, so that one a
# sudo make install left behind does not stop the next build of its owner.
define quiet_build
	@mkdir -p $(BUILD) && rm -f $(BUILD)/build.log
	@{ cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo && \
	   cmake --build $(BUILD) -j $(JOBS) --target $(1); } >$(BUILD)/build.log 2>&1 || \
	  { cat $(BUILD)/build.log; echo "make: the build failed; its lines are above and in $(BUILD)/build.log" >&2; exit 1; }
endef

# A run that did not end well is reported here in one line instead of make's error dump,
# and make itself then ends with status 0: 255 means nothing could show the screen (the
# shell has said why on standard error before its banner), above 128 a signal ended the run.
# Only the programs (the shell, zarvik-text and the glyph tools) are built for a run, quietly;
# tests and benchmarks wait for make test and make bench.
run: deps
	$(call quiet_build,programs)
	@status=0; ./$(BUILD)/zarvik || status=$$?; \
	  if [ $$status -eq 255 ]; then \
	    echo "make run: nothing could show the screen (the line above says why)" >&2; \
	  elif [ $$status -gt 128 ]; then \
	    echo "make run: zarvik ended by signal $$((status - 128)) (status $$status)" >&2; \
	  elif [ $$status -ne 0 ]; then \
	    echo "make run: zarvik ended with status $$status" >&2; \
	  fi

test: test-plain test-asan test-fuzz

test-plain: test-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# A test that cannot run under the sanitizers carries the ctest label no_asan: only the Debian
# package's (a package of a sanitizer build is nothing to install). The window scripts run
# too, with the one leak of libdbus suppressed in tests/lsan.supp.
test-asan: test-deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVIK_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@rm -rf $(SANITIZER_LOGS) && mkdir -p $(SANITIZER_LOGS)
	@cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) -LE no_asan; \
	  status=$$?; \
	  if [ -n "$$(ls -A $(SANITIZER_LOGS))" ]; then \
	    cat $(SANITIZER_LOGS)/*; echo "make test: sanitizer reports above"; exit 1; \
	  fi; \
	  exit $$status

# libFuzzer needs clang; the fuzz targets get a build directory of their own.
test-fuzz: test-deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DZARVIK_FUZZ=ON -DZARVIK_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS) -L fuzz

bench: test-deps
	@bash scripts/install-deps --bench
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@bash bench/run-all.sh $(BUILD)

# What each install put where is kept per destination (DESTDIR and PREFIX together) under
# $(BUILD)/installs/, apart from CMake's own install_manifest.txt, which every cmake
# --install and cpack of this build directory writes again (the tests do both): make
# uninstall PREFIX=... removes that install's files and no other's. Beside the files, the
# directories that make install made: an install into an empty staging directory first shows
# every directory the files go into, and those not there yet are the ones this install makes
# (added to those an earlier one made). Both lists may be put elsewhere, as the test of these
# two targets does.
INSTALL_ROOT = $(abspath $(DESTDIR)$(PREFIX))
INSTALLS = $(BUILD)/installs/$(subst /,%,$(INSTALL_ROOT))
INSTALLED ?= $(INSTALLS).files
INSTALLED_DIRS ?= $(INSTALLS).dirs
INSTALL_LOG = $(BUILD)/install.log

# Packages are installed only for a checkout that was never configured: under sudo, in a
# build chroot, the build that is there is all it takes. What cmake --install says is kept
# in $(INSTALL_LOG) and shown only when it fails.
install:
	@test -f $(BUILD)/CMakeCache.txt || bash scripts/install-deps
	$(call quiet_build,installed)
	@mkdir -p $(dir $(INSTALLED)) $(dir $(INSTALLED_DIRS)) && rm -f $(INSTALL_LOG)
	@stage=$$(mktemp -d) && \
	  DESTDIR="$$stage" cmake --install $(BUILD) --prefix "$(PREFIX)" >/dev/null && \
	  { cd "$$stage" && find . -mindepth 1 -type d | sed 's|^\.||'; } | \
	  while read -r dir; do [ -d "$(DESTDIR)$$dir" ] || echo "$(DESTDIR)$$dir"; done \
	    >$(INSTALLED_DIRS).made; \
	  status=$$?; rm -rf "$$stage"; exit $$status
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" >$(INSTALL_LOG) 2>&1 || \
	  { cat $(INSTALL_LOG); echo "make install: the install failed; its lines are above" >&2; exit 1; }
	@sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt >$(INSTALLED)
	@cat $(INSTALLED_DIRS).made $$(test -f $(INSTALLED_DIRS) && echo $(INSTALLED_DIRS)) | \
	  sort -u >$(INSTALLED_DIRS).new && mv $(INSTALLED_DIRS).new $(INSTALLED_DIRS) && \
	  rm -f $(INSTALLED_DIRS).made
	@echo "make install: $$(grep -c '' $(INSTALLED)) files in $(INSTALL_ROOT)"

# The directories are removed deepest first, each only when nothing is left in it.
uninstall:
	@test -f $(INSTALLED) || \
	  { echo "make uninstall: nothing was installed into $(INSTALL_ROOT) from $(BUILD)" >&2; exit 1; }
	@xargs -d '\n' rm -f -- <$(INSTALLED)
	@if [ -f $(INSTALLED_DIRS) ]; then sort -r $(INSTALLED_DIRS) | \
	  while read -r dir; do [ ! -d "$$dir" ] || rmdir --ignore-fail-on-non-empty "$$dir"; done; fi
	@echo "make uninstall: $$(grep -c '' $(INSTALLED)) files removed from $(INSTALL_ROOT)"
	@rm -f $(INSTALLED) $(INSTALLED_DIRS)

# Built quietly, as make install is; cpack's lines are in $(BUILD)/cpack.log.
deb: deb-deps
	$(call quiet_build,packaged)
	@cd $(BUILD) && cpack -G DEB >cpack.log 2>&1 || \
	  { cat cpack.log; echo "make deb: cpack failed; its lines are above" >&2; exit 1; }
	@sed -n 's/^CPack: - package: \(.*\) generated\.$$/make deb: \1/p' $(BUILD)/cpack.log

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
