# The two commands of the README. Both install what is missing first.
#   make run    builds and starts the program (on a virtual display when there is none)
#   make test   builds with the sanitizers and runs every test through CTest
#   make package   builds the Debian package (build-package/orvane_*.deb)
#   make fuzz   builds the libFuzzer programs with clang and runs each for FUZZ_SECONDS
#   make tsan   builds the tests of the core's threads with ThreadSanitizer and runs them

JOBS ?= $(shell nproc)
BUILD_DIR ?= build
TEST_BUILD_DIR ?= build-test
PACKAGE_BUILD_DIR ?= build-package
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
TSAN_BUILD_DIR ?= build-tsan

.PHONY: run test deps build build-tests package fuzz tsan

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_BUILD_TESTS=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS) --target orv

run: build
	@bash scripts/run-orv.sh $(BUILD_DIR)/src/orv

build-tests: deps
	cmake -S . -B $(TEST_BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON
	cmake --build $(TEST_BUILD_DIR) -j $(JOBS)

test: build-tests
	cd $(TEST_BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The package installs under /usr, and the program knows it is installed by that place.
package: deps
	cmake -S . -B $(PACKAGE_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF \
	  -DORV_BUILD_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(PACKAGE_BUILD_DIR) -j $(JOBS)
	cd $(PACKAGE_BUILD_DIR) && cpack -G DEB

fuzz: deps
	cmake -S . -B $(FUZZ_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DORV_SANITIZE=ON -DORV_FUZZ=ON -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=OFF
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target orv_fuzzers
	bash scripts/run-fuzzers.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS)
tsan: deps
	cmake -S . -B $(TSAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DORV_TSAN=ON -DORV_BUILD_BENCH=OFF
	cmake --build $(TSAN_BUILD_DIR) -j $(JOBS) --target tsan-tests
	cd $(TSAN_BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L tsan
