#!/usr/bin/env bash
# Provides the CPU engine, pinned to the 2.1 series: the system's when it is 2.1 or newer,
# otherwise the library and headers of the official Python wheel, unpacked into third_party/
# (kept out of git). Prints nothing when it is already in place.
set -euo pipefail
dest=${1:?usage: unicorn.sh DEST}
version=2.1.4
if pkg-config --atleast-version=2.1 unicorn 2>/dev/null; then exit 0; fi
root="$dest/unicorn-$version"
[ -f "$root/lib/libunicorn.so.2" ] && [ -f "$root/include/unicorn/unicorn.h" ] && exit 0
echo "deps: fetching unicorn $version"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 -m pip download -q --no-deps --only-binary=:all: --platform manylinux2014_x86_64 \
  "unicorn==$version" -d "$tmp"
whl=$(ls "$tmp"/unicorn-*.whl)
unzip -q "$whl" 'unicorn/include/*' 'unicorn/lib/*' -d "$tmp/x"
mkdir -p "$root"
rm -rf "$root/include" "$root/lib"
cp -r "$tmp/x/unicorn/include" "$tmp/x/unicorn/lib" "$root/"
ln -sf libunicorn.so.2 "$root/lib/libunicorn.so"
