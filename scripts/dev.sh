#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine: installs the Debian packages the project needs
# (only those missing), builds, and runs what was asked.
#   run [ARGS]     release build, then the app (ARGS go to it)
#   test           release build, then every test
#   asan           debug build with AddressSanitizer + UndefinedBehaviorSanitizer, then every test
#   fuzz [SECONDS] libFuzzer build (clang), then each fuzz target for SECONDS (default 30)
#   bench          release build, then the benchmarks
#   web            release build (for the assets), then the browser's build into build/web
#   serve [PORT]   serves build/web on 127.0.0.1 (default port 8000)
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libcli11-dev libfmt-dev
  libsoxr-dev libfftw3-dev
  libespeak-ng-dev espeak-ng-data
  libfluidsynth-dev timgm6mb-soundfont
  clang-14 libclang-rt-14-dev
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libglm-dev libtinygltf-dev libstb-dev
  libfreetype-dev libharfbuzz-dev libfontconfig-dev librsvg2-dev
  fonts-dejavu-core fonts-wqy-microhei fonts-noto-color-emoji
  xvfb xauth xdotool
)
# Only the browser's build needs these: emscripten, dpkg-dev to unpack the C libraries' sources, and
# chromium for its tests (scripts/web-test.sh).
WEB_PACKAGES=(emscripten dpkg-dev chromium)

# Installs those of the packages named (default: PACKAGES) that are missing.
install_missing() {
  local missing=()
  [ $# -eq 0 ] && set -- "${PACKAGES[@]}"
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
}

command="${1:-}"
shift || true
case "$command" in
  run)
    install_missing
    build release
    exec build/release/tuvik "$@"
    ;;
  test)
    install_missing
    build release
    ctest --preset release
    ;;
  asan)
    install_missing
    build asan
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
      UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan
    ;;
  fuzz)
    install_missing
    build fuzz
    seconds="${1:-30}"
    for target in build/fuzz/fuzz/*Fuzz; do
      name="$(basename "$target")"
      # A fresh copy: the fuzzer adds what it finds to its corpus, and the seeds stay as checked in.
      corpus="$(mktemp -d)"
      if [ -d "fuzz/corpus/$name" ]; then cp -r "fuzz/corpus/$name/." "$corpus"; fi
      echo "== $name for ${seconds}s"
      # Start-up notes, progress and suggested dictionary entries dropped: the coverage reached
      # (cov:), the final stats and any crash report remain whole.
      "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" 2>&1 |
        grep -v -E '^INFO:|NEW_FUNC|^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse|RELOAD)|Uses: [0-9]+|[Rr]ecommended dictionary'
      rm -rf "$corpus"
    done
    ;;
  bench)
    install_missing
    build release
    for b in build/release/bench/*; do
      [ -x "$b" ] && [ -f "$b" ] && "$b"
    done
    ;;
  web)
    install_missing
    install_missing "${WEB_PACKAGES[@]}"
    # npm for the tests' lock file: Debian's, unless a node that brings its own is there.
    command -v npm >/dev/null || install_missing npm
    build release
    bash scripts/web-build.sh
    ;;
  serve)
    [ -f build/web/index.html ] || { echo "no build/web yet: bash $0 web" >&2; exit 2; }
    port="${1:-8000}"
    echo "Serving build/web at http://127.0.0.1:$port/"
    exec python3 scripts/web-serve.py build/web "$port"
    ;;
  *)
    echo "usage: $0 run|test|asan|fuzz [seconds]|bench|web|serve [port]" >&2
    exit 2
    ;;
esac
