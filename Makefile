# make play: install what is missing, build, make the data set and start the game.
# make test: the same build and every test, then the tests again under ASan and UBSan, then the fuzz
# targets on their corpus and a fixed number of runs from a fixed seed (the same on every machine).
# make fuzz: the fuzz targets exploring for FUZZ_SECONDS each; what they find is kept under build/fuzz.
# make serve: the master server and the web host on loopback until Ctrl-C; make play's data folder
# gets the web host's address.
# make package: the Debian package and a tarball of the same tree in build/release/packages;
# make package-check inspects them (fields, contents, lintian).
# make soak: four copies of the game play a LAN game in network namespaces through loss, partitions,
# delay and jitter (root only; not part of make test).
# make test-loaded: the whole make test while a CPU hog keeps every core busy (not part of make test).
JOBS ?= $(shell nproc)
RELEASE := build/release
ASAN := build/asan
RUN := build/run
FUZZ := $(CURDIR)/build/fuzz
FUZZ_TARGETS := packet wad ini image settings profile savegame masterreply masterserver nethost netroleserver netroleclient netplayback webform
FUZZ_RUNS ?= 30000
# A hostile server's messages and recordings need more: from their seeds alone, the first fault they
# held took 1,021,235 runs of the client's target and 405,653 of the playback's.
FUZZ_RUNS_NETROLECLIENT ?= 1100000
FUZZ_RUNS_NETPLAYBACK ?= 450000
FUZZ_SEED ?= 1
FUZZ_SECONDS ?= 60
# Memory per input; -reload=0: a run never picks up files that appear in its corpus folder.
FUZZ_FLAGS := -rss_limit_mb=4096 -malloc_limit_mb=4096 -reload=0

# make test builds with warnings as errors, so that it fails wherever CI would; a build after it keeps
# that setting rather than compiling everything again.
WERROR :=
test: WERROR := -DVQ4_WERROR=ON

.PHONY: all deps build play serve package package-check test check-layers test-release test-asan fuzz-build test-fuzz test-loaded fuzz bench bench-frame soak clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(WERROR) >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS)

play: build
	@mkdir -p $(RUN)
	@ln -sf ../release/data/VQ4Yorn.dat $(RUN)/VQ4Yorn.dat
	@cd $(RUN) && ../release/VQ4Yorn

# The settings of scripts/serve (ports, folders) pass through the environment.
serve: build
	@scripts/serve

package: build
	@cmake --build $(RELEASE) --target package

package-check: package
	@scripts/package-check $(RELEASE)

test: check-layers test-release test-asan test-fuzz

check-layers:
	@scripts/check-layers

test-release: build
	@ctest --test-dir $(RELEASE) -j $(JOBS) --output-on-failure --no-tests=error

# The sanitizer and fuzz builds take the release build's data set instead of making their own.
# intercept_tls_get_addr=0: this compiler's runtime now and then takes a thread's dynamic TLS block
# for an old glibc's header and its leak check's tracer dies at exit ("Tracer caught signal 11").
test-asan: build
	@cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVQ4_SANITIZE=ON $(WERROR) \
	  -DVQ4_PREBUILT_DATA=$(CURDIR)/$(RELEASE)/data >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  ctest --test-dir $(ASAN) -j $(JOBS) --output-on-failure --no-tests=error

# Paths are absolute: the targets work in a temporary folder of their own.
fuzz-build: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVQ4_FUZZ=ON $(WERROR) \
	  -DBUILD_TESTING=OFF -DVQ4_PREBUILT_DATA=$(CURDIR)/$(RELEASE)/data >/dev/null
	@cmake --build $(FUZZ) -j $(JOBS)

# Every seed and regression input of tests/fuzz/corpus once, then FUZZ_RUNS runs in all (more for
# the client and the playback) from FUZZ_SEED, each time from an empty working corpus. The same
# runs every time, however busy the machine, and wherever the build lies for every target but the
# web form's, which still takes a path of its own in each folder: scripts/fuzz-run lays the
# address space out the same way (not randomised, the stack's top strings evened out), compared
# values (addresses among them) do not steer the mutations, no check branches on vtable addresses
# (the fuzz build leaves out UBSan's vptr), and the targets' clocks, dates and random sources are
# fixed. -detect_leaks=0: the per-input leak check runs an input a second time when
# more was allocated than freed during it, a count that is not the same on every run on a busy
# machine; a leak still fails the run at its exit. Each target is a process of its own, so they
# run side by side.
FUZZ_CHECKS := $(addprefix fuzz-check-,$(FUZZ_TARGETS))
fuzz_runs = $(or $(FUZZ_RUNS_$(shell echo $(1) | tr a-z A-Z)),$(FUZZ_RUNS))
.PHONY: $(FUZZ_CHECKS)

test-fuzz: fuzz-build
	@$(MAKE) --no-print-directory -j $(JOBS) $(FUZZ_CHECKS)

$(FUZZ_CHECKS): fuzz-check-%:
	@t=$*; runs=$(call fuzz_runs,$*); \
	rm -rf $(FUZZ)/check/$$t; mkdir -p $(FUZZ)/check/$$t/corpus; \
	if ! scripts/fuzz-run $(FUZZ)/tests/fuzz/fuzz_$$t -seed=$(FUZZ_SEED) -runs=$$runs -use_cmp=0 -detect_leaks=0 $(FUZZ_FLAGS) \
	    -artifact_prefix=$(FUZZ)/check/$$t/ $(FUZZ)/check/$$t/corpus $(CURDIR)/tests/fuzz/corpus/$$t \
	    >$(FUZZ)/check/$$t/log 2>&1; then \
	  tail -n 60 $(FUZZ)/check/$$t/log; \
	  echo "fuzz_$$t: FAILED; its log and the failing input (none for a leak found at exit) are in $(FUZZ)/check/$$t/"; exit 1; \
	fi; \
	echo "fuzz_$$t: $$(ls $(CURDIR)/tests/fuzz/corpus/$$t | wc -l) corpus inputs, $$runs runs from seed $(FUZZ_SEED): passed"

# The same verdict on a busy machine: every core kept busy by a worker of stress-ng, at the tests'
# own priority; the verdict and the wall time at the end, and the hog stopped whatever the verdict.
test-loaded: deps
	@scripts/under-load $(MAKE) --no-print-directory test JOBS=$(JOBS)

# Exploration: the working corpus in build/fuzz/corpus grows from run to run; a failing input goes
# to build/fuzz/findings.
fuzz: fuzz-build
	@mkdir -p $(FUZZ)/findings
	@found=0; for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ)/corpus/$$t; \
	  if $(FUZZ)/tests/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) $(FUZZ_FLAGS) \
	      -artifact_prefix=$(FUZZ)/findings/$$t- $(FUZZ)/corpus/$$t $(CURDIR)/tests/fuzz/corpus/$$t \
	      >$(FUZZ)/$$t.log 2>&1; then \
	    echo "fuzz_$$t: nothing found ($$(grep -o 'Done [0-9]* runs in [0-9]* second' $(FUZZ)/$$t.log))"; \
	  else \
	    found=1; tail -n 30 $(FUZZ)/$$t.log; \
	    echo "fuzz_$$t: FOUND a failing input: $$(sed -n 's/.*Test unit written to //p' $(FUZZ)/$$t.log)"; \
	  fi; \
	done; \
	echo "Inputs that reached new code are in $(FUZZ)/corpus/<target>, failing ones in $(FUZZ)/findings."; \
	echo "Once the fault is mended, copy a failing input to tests/fuzz/corpus/<target>/regress-<what>:"; \
	echo "make test then runs it every time."; \
	exit $$found

bench: build
	@$(RELEASE)/bench/vq4_bench
	@PLAT_VIDEO=null $(RELEASE)/bench/vq4_graphics_bench
	@xvfb-run -a -s "-screen 0 1024x768x24" $(RELEASE)/bench/vq4_graphics_bench
	@SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1024x768x24" $(RELEASE)/bench/vq4_startup_bench
	@$(MAKE) --no-print-directory bench-frame

# Whole frames on Mesa's software renderer beside a bare OpenGL loop and each screen's pixels drawn
# plainly: the back buffer shown 1:1 on an 800x600 screen, then scaled to fit a 1024x768 one.
bench-frame: build
	@LIBGL_ALWAYS_SOFTWARE=1 tests/scripts/own-x-server.sh 800x600x24 $(RELEASE)/bench/vq4_frame_bench
	@LIBGL_ALWAYS_SOFTWARE=1 tests/scripts/own-x-server.sh 1024x768x24 $(RELEASE)/bench/vq4_frame_bench

# The master server program under a load of players on loopback, 1,000 to 100,000 of them, beside
# the scan it replaced (some minutes; the scan's 100,000 take the longest).
.PHONY: bench-master bench-master-attacks
bench-master: build
	@$(RELEASE)/bench/vq4_master_load --server $(RELEASE)/tools/masterserver

# Forged sources that never read their replies, and players on an attacker's own addresses that do,
# against the master server program, on loopback: whom honest players meet, whether the list fills,
# how fast the log grows; and a stranger's host that accepts and sends nothing against two headless
# games. MASTER_SERVER names another build of the program to compare, NET_PEER another build's
# headless game.
MASTER_SERVER ?= $(RELEASE)/tools/masterserver
NET_PEER ?= $(RELEASE)/tests/vq4_netpeer
bench-master-attacks: build
	@$(RELEASE)/bench/vq4_master_attacks --server $(MASTER_SERVER) --peer $(NET_PEER) --ghost $(RELEASE)/tests/vq4_netpeer

# A stranger on the LAN's switch (forged sources by a raw socket) against headless copies of the game
# in network namespaces on one bridge: what the honest players meet (root only). LAN_GAME names
# another build of the game to compare; bench/lanattacks/lan-attacks has the rest of the settings.
.PHONY: bench-lan-attacks
bench-lan-attacks: build
	@bench/lanattacks/lan-attacks

# The web host program under load on loopback: the score page alone and while 8 senders upload new
# entries (their quota lifted, so that each upload adds rows), then its memory after 100,000 requests
# and its database's files. WEB_HOST names another build of the program to compare, with its own
# WEB_HOST_OPTIONS (the serving threads: 8, one a core of eight).
WEB_HOST ?= $(RELEASE)/tools/webhost
WEB_HOST_OPTIONS ?= --threads 8
.PHONY: bench-web
bench-web: build
	@$(RELEASE)/bench/vq4_web_load --server $(WEB_HOST) -- --scores-per-hour 1000000000 $(WEB_HOST_OPTIONS)

# A hostile sender's attacks on the web host program, on loopback: what honest senders meet and what
# the host keeps on its disk (some minutes). The host stands behind a proxy at 127.0.0.1, which
# WEB_ATTACK_OPTIONS names to it (empty for a host that believes this machine without being told).
WEB_ATTACK_OPTIONS ?= --trust-proxy 127.0.0.1
.PHONY: bench-web-attacks
bench-web-attacks: build
	@$(RELEASE)/bench/vq4_web_attacks --server $(WEB_HOST) -- $(WEB_ATTACK_OPTIONS)

# One line per run; SOAK_MINUTES, SOAK_RUNS and the other settings at the top of scripts/soak.
soak: build
	@scripts/soak

clean:
	rm -rf build
