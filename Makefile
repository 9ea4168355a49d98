# make play: install what is missing, build, make the data set and start the game.
# make test: the same build and every test, then the tests again under ASan and UBSan, then each
# fuzz target for a few seconds.
JOBS ?= $(shell nproc)
RELEASE := build/release
ASAN := build/asan
RUN := build/run
FUZZ := $(CURDIR)/build/fuzz
FUZZ_TARGETS := packet wad ini image
FUZZ_SECONDS ?= 4

.PHONY: all deps build play test check-layers test-release test-asan test-fuzz bench clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS)

play: build
	@mkdir -p $(RUN)
	@ln -sf ../release/data/VQ4Yorn.dat $(RUN)/VQ4Yorn.dat
	@cd $(RUN) && ../release/VQ4Yorn

test: check-layers test-release test-asan test-fuzz

check-layers:
	@scripts/check-layers

test-release: build
	@ctest --test-dir $(RELEASE) -j $(JOBS) --output-on-failure --no-tests=error

# The sanitizer and fuzz builds take the release build's data set instead of making their own.
test-asan: build
	@cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVQ4_SANITIZE=ON \
	  -DVQ4_PREBUILT_DATA=$(CURDIR)/$(RELEASE)/data >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  ctest --test-dir $(ASAN) -j $(JOBS) --output-on-failure --no-tests=error

# New inputs go to build/fuzz/corpus; the seeds in tests/fuzz/corpus stay as they are. Paths are
# absolute: the targets work in a temporary folder of their own.
test-fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVQ4_FUZZ=ON \
	  -DBUILD_TESTING=OFF -DVQ4_PREBUILT_DATA=$(CURDIR)/$(RELEASE)/data >/dev/null
	@cmake --build $(FUZZ) -j $(JOBS)
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ)/corpus/$$t; \
	  if ! $(FUZZ)/tests/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=4096 -malloc_limit_mb=4096 \
	      -artifact_prefix=$(FUZZ)/crash-$$t- $(FUZZ)/corpus/$$t $(CURDIR)/tests/fuzz/corpus/$$t >$(FUZZ)/$$t.log 2>&1; then \
	    tail -n 60 $(FUZZ)/$$t.log; echo "fuzz_$$t: FAILED"; exit 1; \
	  fi; \
	  echo "fuzz_$$t: $$(grep -o 'Done [0-9]* runs in [0-9]* second' $(FUZZ)/$$t.log)"; \
	done

bench: build
	@$(RELEASE)/bench/vq4_bench
	@PLAT_VIDEO=null $(RELEASE)/bench/vq4_graphics_bench
	@xvfb-run -a -s "-screen 0 1024x768x24" $(RELEASE)/bench/vq4_graphics_bench

clean:
	rm -rf build
