#!/usr/bin/env bash
# The browser's build into build/web, after the native release build (whose tools make the assets
# it packs): the C libraries for the browser (scripts/web-deps.sh, cached), then the web preset.
set -euo pipefail
cd "$(dirname "$0")/.."
cache="$(bash scripts/web-deps.sh)"
# shellcheck source=/dev/null
source "$cache/paths.env"
export NODE_PATH=/usr/share/nodejs PKG_CONFIG_LIBDIR="$TUVIK_WEB_PKG_CONFIG_LIBDIR"
# pkg-config asked again each time: its answers are cached, and a library rebuilt elsewhere (a new
# version, a new patch) would be missed.
cmake --preset web -U '__pkg_config_checked_*' -DTUVIK_WEB_INCLUDE="$TUVIK_WEB_INCLUDE" >/dev/null
cmake --build --preset web
