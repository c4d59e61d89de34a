# The two commands a newcomer needs are `make run` and `make test`; both install what is missing first.
.PHONY: all deps build run test bench asan tsan stress fuzz screenshots package package-install-check format clean

BUILD_DIR ?= build/release
ASAN_DIR ?= build/asan
TSAN_DIR ?= build/tsan
CMAKE_FLAGS ?=
BENCH_ARGS ?=
# Warnings are errors for CI (which sets CI=true) and for a developer who asks with WERROR=ON.
WERROR ?= $(if $(CI),ON,OFF)
JOBS ?= $(shell nproc)

export XDG_RUNTIME_DIR ?= /tmp/runtime-$(shell id -u)

all: build

deps:
	@scripts/install-deps

# Configured on every build, so that WERROR and CMAKE_FLAGS always take effect (cheap when unchanged).
build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVORA_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@mkdir -p -m 700 $(XDG_RUNTIME_DIR)
	$(BUILD_DIR)/kelvora

test: build
	@mkdir -p -m 700 $(XDG_RUNTIME_DIR)
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD_DIR)/bench/kelvora_bench $(BENCH_ARGS)

# Every test again under AddressSanitizer and UndefinedBehaviorSanitizer, in a build folder of its own.
# tests/lsan.supp names the few leaks at exit that come from inside Qt's own code.
ASAN_LEAK_OPTIONS := suppressions=$(CURDIR)/tests/lsan.supp
asan: deps
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVORA_SANITIZE=ON -DKELVORA_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build $(ASAN_DIR) -j $(JOBS)
	@mkdir -p -m 700 $(XDG_RUNTIME_DIR)
	cd $(ASAN_DIR) && LSAN_OPTIONS=$(ASAN_LEAK_OPTIONS) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The card data tests under ThreadSanitizer: a sort makes its collation keys on several threads.
# Qt itself is not built for the tool, so tests/tsan.supp names the few reports that come from
# inside Qt's own code; any other report fails the run.
tsan: deps
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVORA_BENCH=OFF \
		-DKELVORA_WERROR=$(WERROR) -DCMAKE_CXX_FLAGS=-fsanitize=thread \
		-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread $(CMAKE_FLAGS)
	cmake --build $(TSAN_DIR) -j $(JOBS) --target tst_carddata
	@mkdir -p -m 700 $(XDG_RUNTIME_DIR)
	cd $(TSAN_DIR) && TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp halt_on_error=1 exitcode=66" \
		QT_QPA_PLATFORM=offscreen ctest --output-on-failure -R '^tst_carddata$$'

# A long run of the random walk through the windows, under the sanitizers.
STRESS_STEPS ?= 20000
stress: deps
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVORA_SANITIZE=ON -DKELVORA_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build $(ASAN_DIR) -j $(JOBS) --target tst_stress
	@mkdir -p -m 700 $(XDG_RUNTIME_DIR)
	LSAN_OPTIONS=$(ASAN_LEAK_OPTIONS) QT_QPA_PLATFORM=offscreen QTEST_FUNCTION_TIMEOUT=86400000 \
		KELVORA_STRESS_STEPS=$(STRESS_STEPS) \
		$(ASAN_DIR)/tests/tst_stress

# libFuzzer over the date edit's value rule, the card filter and MemTable, each for FUZZ_SECONDS,
# built with clang and the sanitizers. The fuzzers start from a copy of the seeds in fuzz/corpus and
# keep their working corpus and any failing input in build/fuzz; a failing input fails the target.
FUZZ_DIR ?= build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := fuzz_dateedit fuzz_cardfilter fuzz_memtable
fuzz:
	@scripts/install-deps fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DKELVORA_FUZZ=ON -DKELVORA_SANITIZE=ON -DKELVORA_BENCH=OFF -DKELVORA_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(FUZZ_TARGETS)
	@for t in $(FUZZ_TARGETS); do \
		mkdir -p $(FUZZ_DIR)/corpus/$$t $(FUZZ_DIR)/failures/$$t && \
		cp fuzz/corpus/$$t/* $(FUZZ_DIR)/corpus/$$t/ && \
		echo "fuzz: $$t for $(FUZZ_SECONDS) s" && \
		$(FUZZ_DIR)/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -timeout=60 -print_final_stats=1 \
			-dict=fuzz/dict/$$t.dict -artifact_prefix=$(FUZZ_DIR)/failures/$$t/ \
			$(FUZZ_DIR)/corpus/$$t || { echo "fuzz: $$t failed; the input is in $(FUZZ_DIR)/failures/$$t" >&2; exit 1; }; \
	done

# The README's pictures, taken from the real windows on a virtual screen.
screenshots: build
	@mkdir -p -m 700 $(XDG_RUNTIME_DIR)
	xvfb-run -a -s "-screen 0 1280x800x24" $(BUILD_DIR)/tools/kelvora_screenshots docs/screenshots

# The .deb for the release this machine runs, in $(BUILD_DIR)/package, with lintian's,
# desktop-file-validate's and appstreamcli's verdicts.
package: build
	@scripts/install-deps package
	rm -f $(BUILD_DIR)/package/kelvora_*.deb
	cd $(BUILD_DIR) && cpack -G DEB
	scripts/check-package $(BUILD_DIR)/package/kelvora_*.deb

# Installs the .deb with apt into a fresh minimal Debian of this machine's release (debootstrap,
# needs root) and starts the installed program there.
package-install-check: package
	scripts/debian-install-check $(BUILD_DIR)/package/kelvora_*.deb

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
