# The front door: make demo, make test, make run. Every target first installs what it is
# missing of the packages its purpose needs (scripts/install-deps --list PURPOSE names them).
.PHONY: all deps build test test-build asan tsan run demo bench fuzz fuzz-run windows \
	test-windows clean format

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

all: build

# Everything any target needs.
deps:
	@scripts/install-deps all

# The program alone: build/release/jotfeed.
build: program

# The program and the test programs of the Linux build.
test-build:
	@scripts/install-deps test
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

test: test-build
	@ctest --preset release -j $(JOBS)

asan:
	@scripts/install-deps asan
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

# The whole suite under ThreadSanitizer: the thumbnail threads and the run's own thread.
tsan:
	@scripts/install-deps tsan
	@cmake --preset tsan >/dev/null
	@cmake --build --preset tsan -j $(JOBS)
	@ctest --preset tsan -j $(JOBS)

# Formats every C++ file as .clang-format says (clang-format 14, which the test suite checks
# with).
format:
	@scripts/install-deps test
	@scripts/check-format --fix

run: program
	@build/release/jotfeed

demo: program
	@scripts/demo

# Rewrites the golden files under tests/data from the release build's program and shows what
# changed: read the diff before committing it.
.PHONY: goldens
goldens: test-build
	@scripts/refresh-goldens build/release

bench:
	@scripts/install-deps bench
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench -j $(JOBS)

fuzz:
	@scripts/install-deps fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS seconds; fails on any finding.
fuzz-run: fuzz
	@scripts/run-fuzzers $(FUZZ_SECONDS)

# The Windows program alone, cross-built: build/windows/jotfeed.exe. The codecs are built for
# Windows once, into build/windows-codecs, and kept while their versions stay.
windows:
	@scripts/install-deps windows
	@scripts/build-windows-codecs build/windows-codecs
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows --target jotfeed -j $(JOBS)

# The Windows test programs, then their suite under wine, then the Linux build's runs of the
# Windows program in a console and against the Linux program, with one wine server kept up for
# the whole run.
test-windows: windows test-build
	@scripts/install-deps test-windows
	@cmake --build --preset windows -j $(JOBS)
	@scripts/with-wineserver build/windows/wine sh -c 'ctest --preset windows -j $(JOBS) && \
		ctest --preset release -R "^(WineConsole|WindowsProgram)\."'

clean:
	rm -rf build

# Installing and packaging: make install [PREFIX=/usr/local] [DESTDIR=...], make package,
# make package-windows. Each builds only the program, not the tests.
.PHONY: install package package-windows program

PREFIX ?= /usr/local

program:
	@scripts/install-deps build
	@cmake --preset release >/dev/null
	@cmake --build --preset release --target jotfeed -j $(JOBS)

# The program in $(PREFIX)/bin and its manual page in $(PREFIX)/share/man/man1, below DESTDIR.
install: program
	@DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

# The Debian package build/release/packages/jotfeed_<version>_<architecture>.deb.
package: program
	@scripts/install-deps package
	@cd build/release && cpack

# build/release/packages/jotfeed-<version>-win64.zip from the Windows program of make windows.
package-windows: windows
	@scripts/install-deps package-windows
	@cmake --preset release >/dev/null
	@cmake -DEXE="$(CURDIR)/build/windows/jotfeed.exe" -P build/release/windows_zip.cmake
