#!/usr/bin/env bash
# Installs what building Tolvane needs on Debian 12 and builds the two
# dependencies Debian does not ship in the form we need: Lua 5.1 with
# single-precision numbers and our patches (tools/lua), and luabind built
# against that Lua.
# Idempotent: a second run only checks and returns.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
deps_root=$TOLVANE_DEPS
# Bump when the recipe below changes, so old caches are rebuilt.
recipe=5
prefix=$deps_root/r$recipe

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

packages=(
  build-essential cmake ninja-build pkg-config dpkg-dev patch
  libboost-dev zlib1g-dev libminizip-dev
  libsdl2-dev libx11-dev libx11-xcb-dev libgles-dev libegl-dev libgles1 libegl-mesa0 libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev libtinyobjloader-dev xvfb xauth
  libfreetype-dev fonts-dejavu-core
)
tolvane_install_packages "${packages[@]}"

if [ -f "$prefix/.done" ]; then
  exit 0
fi

# deb-src entries mirroring the machine's own binary sources.
src_list=/etc/apt/sources.list.d/tolvane-deb-src.sources
if ! grep -rqsE '^(Types:.*deb-src|deb-src[[:space:]])' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list; then
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    [ "$f" = "$src_list" ] && continue
    # deb822 stanzas: copy those of type deb as deb-src.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         { if ($0 ~ /(^|\n)Types:[^\n]*deb([ \t\n]|$)/ && $0 !~ /Enabled:[ \t]*no/) {
             sub(/Types:[^\n]*/, "Types: deb-src"); print } }' "$f" >> "$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb[[:space:]]' /etc/apt/sources.list | while read -r _ rest; do
      # one-line form: "deb [opts] uri suite comps..."
      opts=""; if [[ $rest == \[* ]]; then opts=${rest%%]*}; opts=${opts#[}; rest=${rest#*] }; fi
      set -- $rest
      printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n' "$1" "$2" "${*:3}" >> "$tmp"
      [[ $opts == *signed-by=* ]] && printf 'Signed-By: %s\n' "$(sed 's/.*signed-by=\([^ ]*\).*/\1/' <<<"$opts")" >> "$tmp"
      printf '\n' >> "$tmp"
    done
  fi
  "${sudo_cmd[@]}" install -m 644 "$tmp" "$src_list"
  rm -f "$tmp"
  "${sudo_cmd[@]}" apt-get update -qq
fi

# A build folder of this recipe's own: older recipes' folders stay, as
# builds configured before may still use them.
work=$deps_root/build-r$recipe
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix/include" "$prefix/lib"
cd "$work"
echo "setup: fetching the Lua 5.1 and luabind sources"
apt-get source -qq lua5.1 luabind >/dev/null 2>&1 || apt-get source lua5.1 luabind

# Lua 5.1 with float numbers.
lua_src=$(echo "$work"/lua5.1-*/src)
conf=$lua_src/luaconf.h
sed -i \
  -e 's/^#define LUA_NUMBER_DOUBLE$//' \
  -e 's/^#define LUA_NUMBER[[:space:]]\+double$/#define LUA_NUMBER\tfloat/' \
  -e 's/^#define LUA_NUMBER_SCAN[[:space:]].*$/#define LUA_NUMBER_SCAN\t\t"%f"/' \
  -e 's/^#define LUA_NUMBER_FMT[[:space:]].*$/#define LUA_NUMBER_FMT\t\t"%.7g"/' \
  -e 's/^#define lua_str2number(s,p)[[:space:]].*$/#define lua_str2number(s,p)\tstrtof((s), (p))/' \
  -e 's/^#define LUAI_USER_ALIGNMENT_T[[:space:]].*$/#define LUAI_USER_ALIGNMENT_T\tunion { double u; void *s; long l; long double ld; }/' \
  "$conf"
grep -q '^#define LUA_NUMBER	float' "$conf" && grep -q '"%.7g"' "$conf" && grep -q 'strtof' "$conf" && grep -q 'long double ld' "$conf" \
  || { echo "setup: could not configure luaconf.h for float numbers" >&2; exit 1; }
# No step of a script may hold the game: string comparisons walk their bytes
# a block at a time and tell the game how many (string-compare.patch), and
# a table whose keys pile up in one chain takes a seeded hash
# (table-hash.patch).
for p in "$here"/lua/*.patch; do
  patch -s -p1 -d "$(dirname "$lua_src")" < "$p" \
    || { echo "setup: could not apply $(basename "$p") to the Lua sources" >&2; exit 1; }
done
# Debian's patches make luaconf.h include a generated multiarch header.
printf '#define DEB_HOST_MULTIARCH "%s"\n' "$(gcc -print-multiarch)" > "$lua_src/lua5.1-deb-multiarch.h"
echo "setup: building Lua 5.1 (float numbers)"
objs=()
for c in "$lua_src"/*.c; do
  case $(basename "$c") in lua.c|luac.c|print.c) continue;; esac
  o=$work/lua-$(basename "$c" .c).o
  cc -O2 -fPIC -DLUA_USE_POSIX -DLUA_USE_DLOPEN -c "$c" -o "$o"
  objs+=("$o")
done
ar rcs "$prefix/lib/liblua5.1.a" "${objs[@]}"
cp "$lua_src"/lua.h "$lua_src"/luaconf.h "$lua_src"/lua5.1-deb-multiarch.h "$lua_src"/lualib.h "$lua_src"/lauxlib.h "$prefix/include/"
cp "$(dirname "$lua_src")"/etc/lua.hpp "$prefix/include/" 2>/dev/null || \
  printf 'extern "C" {\n#include "lua.h"\n#include "lualib.h"\n#include "lauxlib.h"\n}\n' > "$prefix/include/lua.hpp"

# luabind 0.9.1 against it.
echo "setup: building luabind"
lb_src=$(echo "$work"/luabind-*/)
cmake -S "$lb_src" -B "$work/luabind-build" -G Ninja -Wno-dev \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
  -DCMAKE_CXX_FLAGS="-DBOOST_BIND_GLOBAL_PLACEHOLDERS -w" \
  -DLUABIND_LUA_VERSION=51 -DLUA_INCLUDE_DIR="$prefix/include" -DLUA_LIBRARY="$prefix/lib/liblua5.1.a" \
  -DLUABIND_DYNAMIC_LINK=OFF -DLUABIND_APPEND_VERSION_SUFFIX=OFF -DLUABIND_ENABLE_WARNINGS=OFF \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$work/luabind-build" --target luabind >/dev/null
cmake --install "$work/luabind-build" >/dev/null
rm -rf "$work"
touch "$prefix/.done"
echo "setup: dependencies ready in $prefix"
