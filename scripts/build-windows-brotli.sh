#!/usr/bin/env bash
# Builds Brotli's decoder for the Windows cross-build from Debian's own source package of it, fetched
# into the build folder with apt's source verb. apt reads a sources list and package lists of this
# script's own under the build folder, so the machine's apt set-up is neither read for sources nor
# changed; the archive's signatures are checked with the machine's keyring as for any apt download.
#   scripts/build-windows-brotli.sh <folder> <CMake toolchain file>
# Leaves <folder>/install/include and <folder>/install/lib/libbrotli{dec,common}-static.a.
set -euo pipefail

folder="$1"
toolchain="$2"
jobs="${VELMORA_BUILD_JOBS:-4}"

if [[ -f "$folder/install/lib/libbrotlidec-static.a" ]]; then
    exit 0
fi

# The machine's own release, so the source is the one its libbrotli-dev was built from.
release="$(. /etc/os-release && echo "${VERSION_CODENAME:?the release has no code name}")"
mirror="${VELMORA_DEBIAN_MIRROR:-http://deb.debian.org/debian}"

apt_root="$folder/apt"
rm -rf "$apt_root" "$folder/source" "$folder/build"
mkdir -p "$apt_root/lists/partial" "$apt_root/cache/archives/partial" "$folder/source"
echo "deb-src $mirror $release main" >"$apt_root/sources.list"
apt_options=(
    -q
    -o "Dir::Etc::sourcelist=$apt_root/sources.list"
    -o "Dir::Etc::sourceparts=-"
    -o "Dir::State::Lists=$apt_root/lists"
    -o "Dir::Cache=$apt_root/cache"
    -o "Debug::NoLocking=1"
)
echo "build-windows-brotli: fetching Debian's brotli source for $release"
apt-get "${apt_options[@]}" update >"$apt_root/update.log" 2>&1 || {
    cat "$apt_root/update.log" >&2
    exit 1
}
(cd "$folder/source" && apt-get "${apt_options[@]}" source brotli) >"$apt_root/source.log" 2>&1 || {
    cat "$apt_root/source.log" >&2
    exit 1
}
source_dir="$(find "$folder/source" -mindepth 1 -maxdepth 1 -type d -name 'brotli-*' | head -n 1)"
if [[ -z "$source_dir" ]]; then
    echo "build-windows-brotli: apt unpacked no brotli source folder" >&2
    exit 1
fi

echo "build-windows-brotli: building $(basename "$source_dir") for Windows"
cmake -S "$source_dir" -B "$folder/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBROTLI_DISABLE_TESTS=ON >"$folder/configure.log" 2>&1 || {
    cat "$folder/configure.log" >&2
    exit 1
}
cmake --build "$folder/build" -j "$jobs" --target brotlidec-static brotlicommon-static >"$folder/build.log" 2>&1 || {
    cat "$folder/build.log" >&2
    exit 1
}
mkdir -p "$folder/install/lib" "$folder/install/include"
cp -r "$source_dir/c/include/brotli" "$folder/install/include/"
cp "$folder/build/libbrotlicommon-static.a" "$folder/install/lib/"
# Last, and whole or not at all (a copy that was cut off is never there under its name): its
# presence says the whole build is there.
cp "$folder/build/libbrotlidec-static.a" "$folder/install/lib/libbrotlidec-static.a.part"
mv "$folder/install/lib/libbrotlidec-static.a.part" "$folder/install/lib/libbrotlidec-static.a"
