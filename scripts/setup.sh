#!/usr/bin/env bash
# Installs what both builds need on a Debian 12 machine. Idempotent: a second run only checks.
# Usage: scripts/setup.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/build/deps"

packages=(cmake ninja-build g++ make pkg-config
          g++-mingw-w64-i686-posix mingw-w64-tools
          wine wine32:i386
          librapidxml-dev libjsoncpp-dev libicu-dev
          libgtest-dev libgmock-dev googletest libbenchmark-dev
          python3 iproute2 nftables util-linux dpkg-dev patch
          clang libclang-rt-14-dev
          clang-tools-14 lld llvm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# JsonCpp for the mingw build: a static library compiled from Debian's own source package, with
# cmake/jsoncpp-streams-apart.patch applied: the functions that read or write a standard stream
# go to objects of their own and numbers are read without a stream, so that Linkmend.dll, which
# only reads JSON from memory, links no stream (with a static libstdc++ the first stream brings
# every locale facet, most of the DLL). Built for size like the DLL's own code
# (cmake/Size.cmake). The stamp names the flags and the patch, so a library built with other
# flags or another patch is built again.
jsoncpp_mingw="$deps/jsoncpp-mingw"
jsoncpp_patch="$root/cmake/jsoncpp-streams-apart.patch"
jsoncpp_flags="MinSizeRel -ffunction-sections -fdata-sections patch $(sha256sum <"$jsoncpp_patch" | cut -d' ' -f1)"
if [ ! -f "$jsoncpp_mingw/lib/cmake/jsoncpp/jsoncppConfig.cmake" ] \
   || [ "$(cat "$jsoncpp_mingw/linkmend-build-flags" 2>/dev/null)" != "$jsoncpp_flags" ]; then
  echo "setup: building JsonCpp for i686 mingw"
  rm -rf "$jsoncpp_mingw"
  if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    # Enable source entries by copying the machine's existing Debian entries.
    sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      > /etc/apt/sources.list.d/linkmend-deb-src.sources
    apt-get update -qq
  fi
  work="$deps/jsoncpp-src"
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && apt-get source -qq --download-only libjsoncpp >/dev/null 2>&1 \
     && dpkg-source -x --no-check ./*.dsc src >/dev/null)
  patch -d "$work/src" -p1 --quiet --forward <"$jsoncpp_patch"
  cmake -S "$work/src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_CXX_FLAGS="-ffunction-sections -fdata-sections" \
    -DCMAKE_INSTALL_PREFIX="$jsoncpp_mingw" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF \
    -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
    -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF -DJSONCPP_WITH_CMAKE_PACKAGE=ON >/dev/null
  cmake --build "$work/build" >/dev/null
  cmake --install "$work/build" >/dev/null
  rm -rf "$work"
  printf '%s\n' "$jsoncpp_flags" >"$jsoncpp_mingw/linkmend-build-flags"
fi
echo "setup: ready"
