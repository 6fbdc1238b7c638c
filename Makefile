# Front door: `make` builds both executables, `make test` builds and runs every test
# under wine64, `make run` starts the installer on the built-in demo.
JOBS ?= $(shell nproc)
B32 := build/win32
B64 := build/win64

.PHONY: all deps build32 build64 test fuzz sign run bench clean format winget

# Seconds each fuzz target runs: make fuzz FUZZ_SECONDS=600 for a longer campaign.
FUZZ_SECONDS ?= 60

all: build32 build64

deps:
	@./tools/install-deps.sh

$(B32)/CMakeCache.txt:
	cmake -S . -B $(B32) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null

$(B64)/CMakeCache.txt:
	cmake -S . -B $(B64) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=MinSizeRel -DVELLUCENT_TESTS=ON >/dev/null

build32: deps $(B32)/CMakeCache.txt
	@cmake --build $(B32) -j $(JOBS)

build64: deps $(B64)/CMakeCache.txt
	@cmake --build $(B64) -j $(JOBS)

test: all
	@./tools/fuzz.sh 5
	@./tools/repro-check.sh
	@./tools/run-release-test.sh $(B64)
	@./tools/run-tests.sh $(B64)

# Signs both executables in dist/ in place: SIGN_PKCS12 (or SIGN_CERT and SIGN_KEY),
# SIGN_PASS, SIGN_TIMESTAMP_URL; see the README.
sign: all
	@./tools/sign.sh

# The winget manifest set of the release in dist/winget/ (after make sign, of the signed file).
winget: build32
	@/usr/bin/python3 tools/winget.py $(B32)/CMakeCache.txt dist/VellucentSetup.exe dist/winget

fuzz: deps
	@./tools/fuzz.sh $(FUZZ_SECONDS)

run: all
	@./tools/demo.sh

# Speed and size against floors and peers; prints a table, writes build/bench/results.md.
bench: all
	@./tools/bench.sh

clean:
	rm -rf build dist

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
