# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build deps clean fuzz

deps:
	bash scripts/install-deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS)

# Builds, writes the demo reader directory under build/demo and starts the installer there.
run: build
	rm -rf build/demo && ./build/tools/vxq_make_demo build/demo
	cd build/demo && PATH="$(CURDIR)/build:$$PATH" ../vxqinst

# Builds with AddressSanitizer and UBSan and runs every test through CTest.
test: deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DVXQ_SANITIZE=ON
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest --output-on-failure -j $(JOBS) --timeout 300

# Builds the libFuzzer target of the help file reader with clang and runs it for
# FUZZ_SECONDS seconds on a corpus seeded with our own help files.
FUZZ_SECONDS ?= 60
fuzz:
	cmake -S tests/fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DVXQ_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)
	mkdir -p build-fuzz/corpus && cp tests/fuzz/corpus/* build-fuzz/corpus/
	./build-fuzz/help_file_fuzz -max_total_time=$(FUZZ_SECONDS) build-fuzz/corpus

clean:
	rm -rf build build-test build-fuzz
