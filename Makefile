# The two commands of the README. Both install what is missing first.
#   make run    builds and starts the program (on a virtual display when there is none)
#   make test   builds with the sanitizers and runs every test through CTest
#   make tsan   builds the tests of the core's threads with ThreadSanitizer and runs them

JOBS ?= $(shell nproc)
BUILD_DIR ?= build
TEST_BUILD_DIR ?= build-test
TSAN_BUILD_DIR ?= build-tsan

.PHONY: run test tsan deps build build-tests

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

tsan: deps
	cmake -S . -B $(TSAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DORV_TSAN=ON -DORV_BUILD_BENCH=OFF
	cmake --build $(TSAN_BUILD_DIR) -j $(JOBS) --target tsan-tests
	cd $(TSAN_BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L tsan
