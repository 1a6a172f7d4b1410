#!/usr/bin/env bash
# Installs, when missing, the Debian packages the project builds with, and those named as
# arguments (fuzz/run.sh adds clang's). Run as root on Debian 12.
set -euo pipefail
packages=(cmake g++ make pkg-config liblua5.3-dev lua5.3 libjson-c-dev libmbedtls-dev libcurl4-openssl-dev
          libcpp-httplib-dev libboost-dev libssl-dev openssl libsqlite3-dev libpq-dev postgresql libgtest-dev libgmock-dev libbenchmark-dev)
# The Android shell's Java side: javac builds it, and its test runs a Java VM.
packages+=(openjdk-17-jdk-headless)
# Pictures of a frame.
packages+=(libfreetype-dev)
packages+=(libpng-dev)
packages+=(fonts-dejavu-core)
packages+=(fonts-wqy-microhei)
packages+=("$@")
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
