# make play: install what is missing, build, make the data set and start the game.
# make test: the same build and every test, then the tests again under ASan and UBSan.
JOBS ?= $(shell nproc)
RELEASE := build/release
ASAN := build/asan
RUN := build/run

.PHONY: all deps build play test test-release test-asan clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS)

play: build
	@mkdir -p $(RUN)
	@cd $(RUN) && ../release/VQ4Yorn

test: test-release test-asan

test-release: build
	@ctest --test-dir $(RELEASE) -j $(JOBS) --output-on-failure --no-tests=error

test-asan: deps
	@cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVQ4_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  ctest --test-dir $(ASAN) -j $(JOBS) --output-on-failure --no-tests=error

clean:
	rm -rf build
