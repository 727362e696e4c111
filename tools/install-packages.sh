#!/bin/sh
# Installs what Quillmere needs to build, run and test on Debian 12. Does
# nothing when every package is already there; otherwise needs root (or sudo)
# and the Debian package sources.
set -eu
packages="g++ clang libclang-rt-14-dev cmake ninja-build
    qtbase5-dev libqt5svg5-dev qtmultimedia5-dev qt5-image-formats-plugins
    xvfb xauth fonts-dejavu-core openssl poppler-utils
    desktop-file-utils libxml2-utils shared-mime-info wamerican"

missing=
for package in $packages; do
    status=$(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null || true)
    [ "$status" = installed ] || missing="$missing $package"
done
[ -n "$missing" ] || exit 0

SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
# shellcheck disable=SC2086
$SUDO apt-get install -y --no-install-recommends $missing
