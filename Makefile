# Vornak: the commands of README.md.  Every target installs what it needs first.
#   make test     build with AddressSanitizer and UndefinedBehaviorSanitizer, run every test
#   make demo     build, make the demo outbound and nodelist in ./demo and start Vornak there
#   make bench    optimised build, run the benchmarks
#   make fuzz     clang build of the fuzz targets, run them (FUZZ_SECONDS, default 60)
#   make install  install the program, its help library, its manual page and documents
#                 (PREFIX, default /usr/local)
#   make deb      build the Debian package build/deb/vornak_<version>_<arch>.deb

JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX   ?= /usr/local
TEST_DIR ?= build/test
REL_DIR  ?= build/release
FUZZ_DIR ?= build/fuzz
DEB_DIR  ?= build/deb
FUZZ_SECONDS ?= 60

# The builds below are make run by cmake run by make: no "Entering
# directory" lines between the compiler's and the tests' output.
MAKEFLAGS += --no-print-directory

.PHONY: all deps test build-test release demo bench fuzz install deb clean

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

# Only what the demo needs: the program and the tool that writes the demo.
demo: deps
	cmake -S . -B $(REL_DIR) -DCMAKE_BUILD_TYPE=Release -DVNK_SANITIZE=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(REL_DIR) -j $(JOBS) --target vornak vnk_make_fixture
	sh scripts/run-demo.sh $(REL_DIR)

bench: release
	sh scripts/run-bench.sh $(REL_DIR)

fuzz: deps
	CXX=clang++ CC=clang cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVNK_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	sh scripts/run-fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

install: deps
	cmake -S . -B $(REL_DIR) -DCMAKE_BUILD_TYPE=Release -DVNK_SANITIZE=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(REL_DIR) -j $(JOBS) --target vornak vornak_man
	cmake --install $(REL_DIR)

# A package installs under /usr, where Debian puts programs: the program is
# built for that prefix, so that it finds its help library in /usr/share/vornak.
deb: deps
	cmake -S . -B $(DEB_DIR) -DCMAKE_BUILD_TYPE=Release -DVNK_SANITIZE=OFF -DVNK_TESTS=OFF \
	  -DVNK_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(DEB_DIR) -j $(JOBS) --target vornak vornak_man
	cd $(DEB_DIR) && cpack -G DEB

clean:
	rm -rf build
