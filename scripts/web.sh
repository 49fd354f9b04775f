#!/usr/bin/env bash
# The game for a phone's browser (WebAssembly).
#
#   bash scripts/web.sh              build it into build/web/
#   bash scripts/web.sh serve PORT   serve build/web on 127.0.0.1:PORT until stopped
#                                    (add --lan to let a phone on the same network in)
#   bash scripts/web.sh test         build, then drive it in headless Chromium
#
# Everything comes from Debian: emscripten from its package, and the libraries
# (SDL2, SDL2_ttf, SDL2_mixer, SDL2_image, freetype, sqlite3, fmt,
# nlohmann-json, glm) built for wasm from Debian's source packages. emscripten's
# own ports download at build time, which we never want. The libraries are built
# once into a cache outside the source tree (LOOPWAY_WEB_CACHE, default
# ~/.cache/loopway-web); later builds only build our own code.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cache=${LOOPWAY_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/loopway-web}
prefix=$cache/prefix
jobs=${LOOPWAY_WEB_JOBS:-$(($(nproc) > 8 ? 8 : $(nproc)))}
out=$root/build/web
objdir=$root/build/web-obj
# emscripten's JS optimiser needs acorn from Debian's node modules, which a
# node from elsewhere does not look in.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

say() { echo "web: $*"; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "web: not root and no sudo; run this yourself: $*" >&2
        exit 1
    fi
}

install_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    say "installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    as_root apt-get update -qq
    as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# apt-get source needs deb-src entries; add them for the Debian mirror the
# machine already uses, in a file of our own.
ensure_deb_src() {
    local list=/etc/apt/sources.list.d/loopway-deb-src.sources
    if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return 0
    fi
    say "adding deb-src entries for the machine's Debian mirror ($list)"
    local text="" f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] || continue
        text+=$(awk 'BEGIN { RS = ""; ORS = "\n\n" }
            /(^|\n)Types:[^\n]*deb/ && /URIs:[^\n]*debian/ { gsub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f")
        text+=$'\n'
    done
    if [ -f /etc/apt/sources.list ]; then
        # One-line entries: the same lines as deb-src.
        local lines
        lines=$(sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list)
        [ -n "$lines" ] && as_root sh -c "printf '%s\n' \"\$1\" > /etc/apt/sources.list.d/loopway-deb-src.list" _ "$lines"
    fi
    if [ -n "${text//[[:space:]]/}" ]; then
        as_root sh -c "printf '%s\n' \"\$1\" > $list" _ "$text"
    fi
    as_root apt-get update -qq
}

# Unpacks Debian source package $1 (patches applied) under $cache/src and
# prints the folder.
fetch_source() {
    local pkg=$1 dir
    dir=$(find "$cache/src" -mindepth 1 -maxdepth 1 -type d -name "$pkg-[0-9]*" 2>/dev/null | head -n1)
    if [ -z "$dir" ]; then
        mkdir -p "$cache/src"
        (cd "$cache/src" && apt-get source -qq "$pkg" >/dev/null 2>&1) ||
            { echo "web: apt-get source $pkg failed" >&2; exit 1; }
        dir=$(find "$cache/src" -mindepth 1 -maxdepth 1 -type d -name "$pkg-[0-9]*" | head -n1)
    fi
    echo "$dir"
}

# A library is rebuilt only when its recipe (this script's line for it) changes.
built() { [ -f "$cache/stamps/$1" ] && [ "$(cat "$cache/stamps/$1")" = "$2" ]; }
mark_built() { mkdir -p "$cache/stamps" && echo "$2" >"$cache/stamps/$1"; }

cmake_lib() {
    local name=$1 pkg=$2
    shift 2
    local recipe="$pkg $*"
    built "$name" "$recipe" && return 0
    local src
    src=$(fetch_source "$pkg")
    say "building $name for wasm from $(basename "$src")"
    local dir=$cache/build/$name
    rm -rf "$dir" && mkdir -p "$cache/build"
    emcmake cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" "$@" >"$dir.log" 2>&1 ||
        { tail -n 30 "$dir.log" >&2; exit 1; }
    cmake --build "$dir" -j"$jobs" >>"$dir.log" 2>&1 && cmake --install "$dir" >>"$dir.log" 2>&1 ||
        { tail -n 30 "$dir.log" >&2; exit 1; }
    rm -rf "$dir"
    mark_built "$name" "$recipe"
}

# SQLite's single-file source is generated from Debian's source tree with the
# host's compiler and tclsh, then compiled for wasm.
sqlite_lib() {
    local flags="-O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0"
    local recipe="sqlite3 $flags"
    built sqlite3 "$recipe" && return 0
    local src
    src=$(fetch_source sqlite3)
    say "building sqlite3 for wasm from $(basename "$src")"
    local dir=$cache/build/sqlite3
    rm -rf "$dir" && mkdir -p "$dir" "$cache/build"
    (cd "$dir" && "$src/configure" >"$dir.log" 2>&1 && make sqlite3.c >>"$dir.log" 2>&1) ||
        { tail -n 30 "$dir.log" >&2; exit 1; }
    # shellcheck disable=SC2086
    emcc $flags -c "$dir/sqlite3.c" -o "$dir/sqlite3.o" >>"$dir.log" 2>&1 ||
        { tail -n 30 "$dir.log" >&2; exit 1; }
    mkdir -p "$prefix/lib" "$prefix/include"
    rm -f "$prefix/lib/libsqlite3.a"
    emar rcs "$prefix/lib/libsqlite3.a" "$dir/sqlite3.o"
    cp "$dir/sqlite3.h" "$dir/sqlite3ext.h" "$prefix/include/"
    rm -rf "$dir"
    mark_built sqlite3 "$recipe"
}

build_toolchain() {
    install_packages emscripten binaryen build-essential cmake dpkg-dev tcl python3 fonts-dejavu-core
    [ -f "$cache/stamps/complete" ] || ensure_deb_src
    mkdir -p "$prefix"
    local off_image="-DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF
        -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF
        -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF
        -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF"
    local off_mixer="-DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF
        -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON"
    # No threads anywhere: a page with threads needs cross-origin isolation headers.
    cmake_lib sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_THREADS=OFF -DSDL_TEST=OFF
    cmake_lib freetype freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
    cmake_lib sdl2_ttf libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF
    # shellcheck disable=SC2086
    cmake_lib sdl2_mixer libsdl2-mixer -DSDL2MIXER_VENDORED=ON -DSDL2MIXER_SAMPLES=OFF \
        -DSDL2MIXER_DEPS_SHARED=OFF $off_mixer
    # shellcheck disable=SC2086
    cmake_lib sdl2_image libsdl2-image -DSDL2IMAGE_VENDORED=ON -DSDL2IMAGE_SAMPLES=OFF \
        -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON $off_image
    sqlite_lib
    cmake_lib fmt fmtlib -DFMT_TEST=OFF -DFMT_DOC=OFF
    cmake_lib nlohmann_json nlohmann-json3 -DJSON_BuildTests=OFF
    cmake_lib glm glm -DBUILD_TESTING=OFF -DGLM_TEST_ENABLE=OFF
    # .ci/run looks for this to know the libraries are all there.
    date -u +%FT%TZ >"$cache/stamps/complete"
}

build_game() {
    say "building the game for wasm ($objdir)"
    mkdir -p "$objdir"  # a fresh clone has no build/ yet
    emcmake cmake -S "$root" -B "$objdir" -DCMAKE_BUILD_TYPE=Release -DLOOPWAY_BUILD_TESTS=OFF \
        -DLOOPWAY_BUILD_BENCH=OFF -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        >"$objdir.log" 2>&1 || { tail -n 30 "$objdir.log" >&2; exit 1; }
    cmake --build "$objdir" -j"$jobs" --target loopway-web ||
        { echo "web: the game did not build" >&2; exit 1; }
    rm -rf "$out" && mkdir -p "$out"
    cp "$objdir/app/loopway.js" "$objdir/app/loopway.wasm" "$objdir/app/loopway.data" \
        "$root/web/index.html" "$out/"
    say "built $out:"
    local f
    for f in loopway.wasm loopway.data loopway.js index.html; do
        printf 'web:   %-14s %9d bytes, %9d gzipped\n' "$f" "$(stat -c %s "$out/$f")" \
            "$(gzip -9c "$out/$f" | wc -c)"
    done
}

serve() {
    local port=${1:-}
    [[ "$port" =~ ^[0-9]+$ ]] || { echo "usage: bash scripts/web.sh serve PORT [--lan]" >&2; exit 2; }
    [ -f "$out/index.html" ] || { echo "web: nothing built yet: run bash scripts/web.sh" >&2; exit 1; }
    local bind=127.0.0.1
    [ "${2:-}" = "--lan" ] && bind=0.0.0.0
    local lan
    lan=$(hostname -I 2>/dev/null | awk '{ print $1 }')
    [ -n "$lan" ] || lan=this-machines-address
    say "serving $out on http://127.0.0.1:$port/ (Ctrl-C stops)"
    if [ "$bind" = 0.0.0.0 ]; then
        say "on a phone on the same network, open http://$lan:$port/"
    else
        say "for a phone on the same network: bash scripts/web.sh serve $port --lan, then open http://$lan:$port/"
    fi
    exec python3 -m http.server "$port" --bind "$bind" --directory "$out"
}

# The browser test: headless Chromium from Debian, driven by playwright-core from npm
# (which never downloads a browser). The full map's save comes from the desktop build's
# scenario runner when one is built; without it the frame-rate part is left out.
browser_test() {
    command -v chromium >/dev/null 2>&1 || install_packages chromium
    # Any node and npm will do (a machine may carry its own build of node with npm inside).
    command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || install_packages nodejs npm
    (cd "$root/web/test" && { [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund --silent; })
    local args=(--kills "${LOOPWAY_WEB_KILLS:-5}") native="" b
    for b in release debug; do
        [ -x "$root/build/$b/app/loopway" ] && { native=$root/build/$b/app/loopway; break; }
    done
    local tmp status=0
    tmp=$(mktemp -d)
    if [ -n "$native" ] && "$native" --script "$root/scripts/scenarios/full_map.txt" --data-dir "$tmp/full" >/dev/null 2>&1; then
        args+=(--full-map "$tmp/full/progress.db")
    else
        say "no desktop build to make the full map's save with: the frame-rate part is left out"
    fi
    node "$root/web/test/browser-test.mjs" "${args[@]}" || status=$?
    rm -rf "$tmp"
    return "$status"
}

case "${1:-build}" in
    build)
        build_toolchain
        build_game
        ;;
    serve)
        serve "${2:-}" "${3:-}"
        ;;
    test)
        build_toolchain
        build_game
        browser_test
        ;;
    toolchain)
        build_toolchain
        ;;
    *)
        echo "usage: bash scripts/web.sh [build | serve PORT [--lan] | test]" >&2
        exit 2
        ;;
esac
