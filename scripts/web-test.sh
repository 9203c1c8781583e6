#!/usr/bin/env bash
# The browser tests of build/web (bash scripts/dev.sh web first) in the system's headless chromium,
# with puppeteer-core from web/tests' lock file. Each test is also run alone: node web/tests/NAME.mjs.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/web/index.html ] || { echo "no build/web yet: bash scripts/dev.sh web" >&2; exit 2; }
[ -d web/tests/node_modules/puppeteer-core ] || npm ci --prefix web/tests --no-audit --no-fund
failed=0
echo "== compat"
node build/web-cmake/web/tuvik_compat_test.js || failed=1
for test in smoke reload flags tap listen offline packs scene devices modes; do
  echo "== $test"
  node "web/tests/$test.mjs" || failed=1
done
exit $failed
