#!/usr/bin/env bash
# Builds the release package dist/linkmend-<version>-win32.zip: Linkmend.dll (with its suspicious
# DNS server list, Data/AAD01.data), linkmend.exe, README.md, docs/integration.md, the host
# headers include/linkmend/*.h and SHA256SUMS, under one folder linkmend-<version>-win32/.
# The same sources give the same bytes: the PE files carry no link time (--no-insert-timestamp)
# and are stripped by the linker, and every zip entry has the time of the last commit, fixed
# permissions and a fixed place in the order. Prints the size of the stripped Linkmend.dll and
# fails when it is over its goal.
# Usage: scripts/package.sh [BUILD_DIR]   (default build/package; a release build without tests)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/package}
cd "$root"

# Stripped by the linker (-s): strip itself would stamp the PE header with the time of day.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DLINKMEND_TESTS=OFF \
  -DCMAKE_SHARED_LINKER_FLAGS_RELEASE=-s -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s >/dev/null
cmake --build "$build" --target Linkmend linkmend

version=$(sed -n 's/^#define LINKMEND_VERSION "\(.*\)"$/\1/p' "$build/generated/linkmend_version.h")
[ -n "$version" ] || { echo "package: no version in $build/generated/linkmend_version.h"; exit 1; }
name="linkmend-$version-win32"
epoch=$(git -C "$root" log -1 --format=%ct)

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
dir="$stage/$name"
mkdir -p "$dir/Data" "$dir/docs" "$dir/include/linkmend"
cp "$build/bin/Linkmend.dll" "$build/bin/linkmend.exe" "$dir/"
cp "$root/data/AAD01.data" "$dir/Data/AAD01.data"
cp "$root/README.md" "$dir/README.md"
cp "$root/docs/integration.md" "$dir/docs/integration.md"
cp "$root"/include/linkmend/*.h "$dir/include/linkmend/"

# Every file but the sums, in byte order of their paths.
(cd "$dir" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum >"$stage/SHA256SUMS")
mv "$stage/SHA256SUMS" "$dir/SHA256SUMS"

mkdir -p "$root/dist"
zip="$root/dist/$name.zip"
rm -f "$zip"
python3 - "$stage" "$name" "$epoch" "$zip" <<'PY'
import os, sys, time, zipfile
stage, name, epoch, out = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
# Zip times are local-time fields with two-second steps and start in 1980.
stamp = time.gmtime(max(epoch, 315532800))[:6]
top = os.path.join(stage, name)
paths = []
for folder, _, files in os.walk(top):
    for f in files:
        paths.append(os.path.relpath(os.path.join(folder, f), stage))
paths.sort(key=lambda p: p.encode())
with zipfile.ZipFile(out, "w") as archive:
    for path in paths:
        info = zipfile.ZipInfo(path.replace(os.sep, "/"), date_time=stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 3
        info.external_attr = (0o100644 << 16)
        with open(os.path.join(stage, path), "rb") as f:
            archive.writestr(info, f.read(), compresslevel=9)
PY

dll_bytes=$(stat -c %s "$dir/Linkmend.dll")
goal=1200000
awk -v b="$dll_bytes" -v g="$goal" 'BEGIN {
  printf "package: Linkmend.dll stripped: %d bytes (%.2f MB; goal at most %.2f MB: %s)\n",
         b, b / 1e6, g / 1e6, (b <= g ? "met" : "NOT met") }'
echo "package: $zip ($(stat -c %s "$zip") bytes)"
# A DLL over its size goal fails the package step (and with it CI): one stream in the module's
# link brings back the C++ library's locale support, most of the DLL (bench/README.md).
[ "$dll_bytes" -le "$goal" ] || { echo "package: Linkmend.dll is over its size goal"; exit 1; }
