# The front door: make demo, make test, make run. Every target installs what is missing first.
.PHONY: all deps build test asan tsan run demo bench fuzz fuzz-run windows test-windows clean

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

test: build
	@ctest --preset release -j $(JOBS)

asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

# The whole suite under ThreadSanitizer: the thumbnail threads and the run's own thread.
tsan: deps
	@cmake --preset tsan >/dev/null
	@cmake --build --preset tsan -j $(JOBS)
	@ctest --preset tsan -j $(JOBS)

run: program
	@build/release/jotfeed

demo: program
	@scripts/demo

bench: deps
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench -j $(JOBS)

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS seconds; fails on any finding.
fuzz-run: fuzz
	@scripts/run-fuzzers $(FUZZ_SECONDS)

# The Windows program, cross-built: build/windows/jotfeed.exe. The codecs are built for Windows
# once, into build/windows-codecs, and kept while their versions stay.
windows: deps
	@scripts/build-windows-codecs build/windows-codecs
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)

# The suite of the Windows build under wine, then the Linux build's runs of the Windows program
# in a console and against the Linux program, with one wine server kept up for the whole run.
test-windows: windows build
	@scripts/with-wineserver build/windows/wine sh -c 'ctest --preset windows -j $(JOBS) && \
		ctest --preset release -R "^(WineConsole|WindowsProgram)\."'

clean:
	rm -rf build

# Installing and packaging: make install [PREFIX=/usr/local] [DESTDIR=...], make package,
# make package-windows. Each builds only the program, not the tests.
.PHONY: install package package-windows program

PREFIX ?= /usr/local

program: deps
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
	@cmake --preset release >/dev/null
	@cmake -DEXE="$(CURDIR)/build/windows/jotfeed.exe" -P build/release/windows_zip.cmake
