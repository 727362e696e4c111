#!/bin/sh
# Installs what Quillmere needs to build, run and test on Debian 12.
set -eu
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
    g++ clang libclang-rt-14-dev cmake ninja-build \
    qtbase5-dev libqt5svg5-dev qtmultimedia5-dev qt5-image-formats-plugins \
    xvfb xauth fonts-dejavu-core
