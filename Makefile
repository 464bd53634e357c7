# Vornak: the commands of README.md.  Every target installs what it needs first.
#   make test     build with AddressSanitizer and UndefinedBehaviorSanitizer, run every test
#   make demo     build, make the demo outbound and nodelist in ./demo and start Vornak there
#   make bench    optimised build, run the benchmarks
#   make fuzz     clang build of the fuzz targets, run them (FUZZ_SECONDS, default 60)
#   make install  install the program and its help library (PREFIX, default /usr/local)

JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX   ?= /usr/local
TEST_DIR ?= build/test
REL_DIR  ?= build/release
FUZZ_DIR ?= build/fuzz
FUZZ_SECONDS ?= 60

.PHONY: all deps test build-test release demo bench fuzz install clean

all: release

deps:
	@sh scripts/install-deps.sh

build-test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DVNK_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)

test: build-test
	cd $(TEST_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

release: deps
	cmake -S . -B $(REL_DIR) -DCMAKE_BUILD_TYPE=Release -DVNK_SANITIZE=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(REL_DIR) -j $(JOBS)

demo: release
	sh scripts/run-demo.sh $(REL_DIR)

bench: release
	sh scripts/run-bench.sh $(REL_DIR)

fuzz: deps
	CXX=clang++ CC=clang cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVNK_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	sh scripts/run-fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

install: deps
	cmake -S . -B $(REL_DIR) -DCMAKE_BUILD_TYPE=Release -DVNK_SANITIZE=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(REL_DIR) -j $(JOBS) --target vornak
	cmake --install $(REL_DIR)

clean:
	rm -rf build
