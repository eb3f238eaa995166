# The Debian packages each command needs (sourced by ./play and ./test).
# shellcheck shell=bash
# The build: compiler, CMake with make, libpng, SDL2, Wayland's client library (found
# with pkg-config) to ask a compositor for a seat, the Hershey fonts that the
# converter turns into the program's stroked fonts, and libdecor's drawing plugin,
# without which SDL's window has no title bar under a compositor that leaves
# decorations to its clients (a recommended package, which the install step skips),
# FFmpeg's libraries for the replay tool's --video (a build without them refuses it), and
# libspeechd's header for the functions that --speak loads.
BUILD_PACKAGES=(g++ cmake make pkg-config libpng-dev libsdl2-dev libwayland-dev hershey-fonts-data libdecor-0-plugin-1-cairo libavformat-dev libavcodec-dev libspeechd-dev)
# Speech (./play --speak): speech-dispatcher, which brings libspeechd, and a voice for it.
SPEECH_PACKAGES=(speech-dispatcher speech-dispatcher-espeak-ng)
# The web page (./play --web): the WebAssembly compiler, node for its tools and the
# local server, terser, which minifies the page's script, and zopfli, which gzips the
# site's files more tightly than zlib for the server to send.
WEB_PACKAGES=(emscripten binaryen nodejs terser zopfli)
# The Windows build (scripts/build-windows): mingw-w64's compilers with posix threads,
# its zlib, the tools that unpack Debian's source packages of SDL2 and libpng, Wine to
# run the programs, and GoogleTest's sources for the cross-built tests.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev wine wine64 libgtest-dev)
# The tests: GoogleTest (with GoogleMock), Google Benchmark for the test preset's
# benchmarks, Xlib (and XFixes, for the cursor shown) for the window tests and Xvfb,
# xdotool and xwd to drive and see the window, valgrind for the memcheck runs, clang and
# its fuzzer runtime for the fuzz preset and the tests' clang build, clang-format and
# clang-tidy for the tree's layout and checks, desktop-file-validate, groff, mandoc,
# appstreamcli, dpkg-shlibdeps and lintian for the Debian package's test,
# openbox as a window manager with a frame and a work area for the window's size, the
# web page's with Chromium and npm for the browser tests' driver, weston and Mesa's
# software renderer for the game on Wayland, speech-dispatcher (with libspeechd, which
# --speak loads) for the window's speech, whose test runs a dispatcher of its own, and
# FFmpeg's ffprobe and ffmpeg, which decode the replay tool's videos.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev libx11-dev libxfixes-dev xvfb xdotool x11-apps valgrind clang clang-format clang-tidy libclang-rt-14-dev desktop-file-utils groff-base mandoc appstream dpkg-dev lintian openbox "${WEB_PACKAGES[@]}" chromium weston libgl1-mesa-dri speech-dispatcher libspeechd2 ffmpeg)
# Debian 12's own Node (18) for a second run of the browser tests where the machine's
# node is another (scripts/test-web-on-node18): the modules it loads from /usr/share/nodejs.
NODE18_PACKAGES=(node-acorn node-cjs-module-lexer node-undici)
# npm: Debian's, unless the machine's node came with an npm of its own, which Debian's
# package would conflict with.
command -v npm >/dev/null || TEST_PACKAGES+=(npm)
