# The Debian packages each command needs (sourced by ./play and ./test).
# shellcheck shell=bash
BUILD_PACKAGES=(g++ cmake make pkg-config libpng-dev libsdl2-dev hershey-fonts-data)
TEST_PACKAGES=(googletest libgtest-dev libx11-dev xvfb xdotool x11-apps sox valgrind clang libclang-rt-14-dev libbenchmark-dev desktop-file-utils groff-base dpkg-dev time)
