# Front door. The real build is CMake (CMakeLists.txt).
.PHONY: all demo test check-exact check-emulated bench fuzz dist install clean

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 600
# Random inputs per function of the long exp/log identity check.
EXACT_COUNT ?= 2147483648

all:
	cmake -S . -B build && cmake --build build -j $(JOBS)

demo:
	@setup/ensure_packages.sh demo
	@cmake -S . -B build -DSNP_TESTS=OFF -DSNP_BENCH=OFF >/dev/null
	@cmake --build build -j $(JOBS) >/dev/null
	SNP_DEMO_PNG=$(CURDIR)/build/worked_example.png octave-cli -q -H --no-window-system examples/worked_example.m

test:
	@setup/ensure_packages.sh test
	tests/run_all.sh

# The 4-lane exp/log against the scalar calls, >= 2e9 inputs per function.
check-exact:
	cmake -S . -B build && cmake --build build -j $(JOBS) --target check_exact
	CHECK_EXACT_THREADS=$(JOBS) build/tests/check_exact $(EXACT_COUNT)

# The vector forms this CPU lacks (AVX-512), on an emulated CPU: needs a
# Bochs built with AVX-512 (see tests/avx512/run_in_bochs.sh).
EMULATED_COUNT ?= 100000
check-emulated:
	@setup/ensure_packages.sh emulated
	cmake -S . -B build && cmake --build build -j $(JOBS) --target check_exact lanes_width_check
	BOCHS_ENV="CHECK_EXACT_THREADS=1" tests/avx512/run_in_bochs.sh build/tests/check_exact $(EMULATED_COUNT)
	tests/avx512/run_in_bochs.sh build/tests/lanes_width_check

fuzz:
	@setup/ensure_packages.sh fuzz
	fuzz/run_fuzz.sh $(FUZZ_SECONDS)

bench:
	@setup/ensure_packages.sh bench
	bench/run_all.sh

clean:
	rm -rf build build-asan build-bench build-fuzz *.log

dist:
	package/make_dist.sh
