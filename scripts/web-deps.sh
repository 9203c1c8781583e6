#!/usr/bin/env bash
# Builds the C libraries the web build links (SDL2, FreeType, HarfBuzz, libsoxr) with Debian's
# emscripten from Debian's own source packages, at the versions the desktop build uses. Emscripten's
# ports would be downloaded, and this machine reaches only Debian's and npm's registries. Each
# library is built once into a folder of the user's cache named by its version, which later builds
# reuse; the header-only libraries are linked into one include folder there, so that the compiler
# sees them without the host's /usr/include.
# A library's calls through function pointers of another type, which WebAssembly refuses, are
# mended by the patches in scripts/web-patches/.
#   scripts/web-deps.sh   prints the cache folder after making sure everything is in it
set -euo pipefail
cd "$(dirname "$0")/.."

CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/tuvik-web"
mkdir -p "$CACHE"
export NODE_PATH=/usr/share/nodejs

# The version of the source package behind a binary package the desktop build installs.
source_version() { dpkg-query -W -f='${source:Version}' "$1"; }

# deb-src entries of their own, so the machine's own list is left as it is.
enable_sources() {
  local list=/etc/apt/sources.list.d/tuvik-web-src.sources
  [ -f "$list" ] && return
  grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && return
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo tee "$list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $sudo apt-get update -q >&2
}

# Unpacks source package $1 at version $2 into a fresh folder and prints its source tree.
unpack() {
  local work="$CACHE/src/$1-$2"
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && apt-get source -q --download-only "$1=$2" >&2 && dpkg-source -x ./*.dsc tree >&2)
  echo "$work/tree"
}

# build NAME SOURCE-PACKAGE BINARY-PACKAGE CMAKE-ARGS...: a CMake project into $CACHE/NAME-VERSION.
build() {
  local name="$1" package="$2" binary="$3"
  shift 3
  local version prefix patches=()
  version="$(source_version "$binary")"
  # Our own patches for the browser (scripts/web-patches/NAME-*.patch) are part of the key.
  for patch in scripts/web-patches/"$name"-*.patch; do [ -f "$patch" ] && patches+=("$PWD/$patch"); done
  prefix="$CACHE/$name-$version"
  [ ${#patches[@]} -gt 0 ] && prefix="$prefix+web.$(cat "${patches[@]}" | sha256sum | cut -c1-8)"
  if [ ! -f "$prefix/.done" ]; then
    enable_sources
    echo "Building $name $version for the web into $prefix" >&2
    local tree
    tree="$(unpack "$package" "$version")"
    for patch in "${patches[@]}"; do patch -d "$tree" -p1 --quiet <"$patch" >&2; done
    rm -rf "$prefix"
    emcmake cmake -S "$tree" -B "$tree/../build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >&2
    cmake --build "$tree/../build" >&2
    cmake --install "$tree/../build" >&2
    rm -rf "$(dirname "$tree")"
    touch "$prefix/.done"
  fi
  echo "$prefix"
}

prefixes=()
prefixes+=("$(build sdl2 libsdl2 libsdl2-dev -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF)")
prefixes+=("$(build freetype freetype libfreetype-dev -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)")
prefixes+=("$(build harfbuzz harfbuzz libharfbuzz-dev -DHB_HAVE_FREETYPE=OFF -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
  -DHB_BUILD_UTILS=OFF -DHB_BUILD_SUBSET=OFF)")
prefixes+=("$(build soxr libsoxr libsoxr-dev -DWITH_OPENMP=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
  -DWITH_LSR_BINDINGS=OFF)")

# The header-only libraries as Debian installs them.
include="$CACHE/include"
mkdir -p "$include"
for header in nlohmann glm fmt CLI stb tiny_gltf.h; do
  ln -sfn "/usr/include/$header" "$include/$header"
done

# What the web preset reads: the libraries' pkg-config folders and the include folder.
{
  pkg=""
  for p in "${prefixes[@]}"; do
    for d in "$p"/lib/pkgconfig "$p"/share/pkgconfig; do [ -d "$d" ] && pkg="$pkg${pkg:+:}$d"; done
  done
  echo "TUVIK_WEB_PKG_CONFIG_LIBDIR=$pkg"
  echo "TUVIK_WEB_INCLUDE=$include"
} >"$CACHE/paths.env"
echo "$CACHE"
