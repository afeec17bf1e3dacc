# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build deps clean fuzz bench deb format fresh-check

deps:
	bash scripts/install-deps.sh

# The program, its help file and the demo generator; no tests.
build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build build -j $(JOBS) --target vxqinst vxq_make_demo

# Builds, writes the demo reader directory under build/demo and starts the installer there.
run: build
	rm -rf build/demo && ./build/tools/vxq_make_demo build/demo
	cd build/demo && PATH="$(CURDIR)/build:$$PATH" ../vxqinst

# Builds with AddressSanitizer and UBSan, warnings as errors, and runs every test through
# CTest (the format check, the manual page lint and the package among them).
test: deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DVXQ_SANITIZE=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest --output-on-failure -j $(JOBS) --timeout 300

# The Debian package build/vxqinst_<version>_<arch>.deb: binary, help file, manual page.
deb: build
	cd build && cpack -G DEB

# The README's commands on a minimal Debian 12 made with debootstrap (needs root and the
# Debian mirror): make run until the menu shows, then make test, which must skip no test.
fresh-check:
	bash scripts/fresh-check.sh

# Lays out every source as .clang-format says.
format:
	find src tests tools bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format -i

# Builds the fuzz targets with clang and runs each for FUZZ_SECONDS, several at once.
FUZZ_SECONDS ?= 60
fuzz:
	bash scripts/install-deps.sh --fuzz
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVXQ_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build build-fuzz -j $(JOBS)
	bash tests/fuzz/run_fuzzers.sh build-fuzz $(FUZZ_SECONDS) $(JOBS)

# Builds and runs the benchmarks: the terminal console (bytes sent per flush), the
# start-up search beside grep, the settings commands beside git config, and the start of
# the program as make build leaves it beside dialog's menu (docs/performance.md).
bench: build
	bash scripts/install-deps.sh --bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVXQ_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build build-bench -j $(JOBS) --target vxq_bench vxq_patch_search_bench vxq_settings_bench vxq_menu_start_bench
	./build-bench/bench/vxq_bench
	./build-bench/bench/vxq_patch_search_bench
	./build-bench/bench/vxq_settings_bench
	rm -rf build/bench-demo && ./build/tools/vxq_make_demo build/bench-demo
	./build-bench/bench/vxq_menu_start_bench build/vxqinst build/bench-demo

# Not across mount points: a running make fresh-check has /dev and /proc mounted in its tree
# under build.
clean:
	rm -rf --one-file-system build build-test build-fuzz build-bench
