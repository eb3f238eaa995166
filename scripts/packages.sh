# The Debian packages each command needs (sourced by ./play and ./test).
# shellcheck shell=bash
BUILD_PACKAGES=(g++ cmake make pkg-config libpng-dev libsdl2-dev hershey-fonts-data)
TEST_PACKAGES=(googletest libgtest-dev xvfb xdotool x11-apps sox)
