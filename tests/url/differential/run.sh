#!/usr/bin/env bash
# Runs the differential test: our parser (through the oracle program given as
# $1) against whatwg-url and urlpattern-polyfill under node, installed into
# the build-tree folder $2. Exit 77 (skipped) when node or npm is missing or
# the packages cannot be installed.
set -uo pipefail
oracle=$1
prefix=$2
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "skipped: node or npm is not installed"
  exit 77
fi
if [ ! -f "$prefix/node_modules/whatwg-url/package.json" ] || [ ! -f "$prefix/node_modules/urlpattern-polyfill/package.json" ]; then
  mkdir -p "$prefix"
  if ! npm install --prefix "$prefix" --no-audit --no-fund --no-save --silent whatwg-url@16.0.1 urlpattern-polyfill@10.1.0 >"$prefix/npm.log" 2>&1; then
    echo "skipped: could not install whatwg-url and urlpattern-polyfill (see $prefix/npm.log)"
    exit 77
  fi
fi
NODE_PATH="$prefix/node_modules" exec node "$here/differential.mjs" "$oracle" "$prefix/node_modules"
