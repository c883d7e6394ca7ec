#!/usr/bin/env bash
# Runs the differential test: our parser (through the oracle program given as
# $1) against whatwg-url and urlpattern-polyfill under node, installed into
# the build-tree folder $2. Exit 77 (skipped) when node or npm is missing, the
# registry does not answer or the packages cannot be installed; npm's own
# log is then in $2/npm-logs.
set -uo pipefail
oracle=$1
prefix=$2
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "skipped: node or npm is not installed"
  exit 77
fi
if [ ! -f "$prefix/node_modules/whatwg-url/package.json" ] || [ ! -f "$prefix/node_modules/urlpattern-polyfill/package.json" ]; then
  mkdir -p "$prefix/npm-logs"
  # npm's own retries take minutes to give up on a registry that is not
  # there; ask once, briefly, before installing.
  npm_options=(--prefix "$prefix" --logs-dir "$prefix/npm-logs" --fetch-retries 0 --fetch-timeout 6000)
  timeout 10 npm ping "${npm_options[@]}" >"$prefix/npm.log" 2>&1
  status=$?
  registry=$(sed -n 's/^npm notice PING \(.*\)$/\1/p' "$prefix/npm.log" | head -n1)
  registry=${registry:-the npm registry}
  if [ $status -ne 0 ]; then
    why="no answer within 10 s"
    [ $status -eq 124 ] || why=$(grep -m1 -oE 'reason: .*|network timeout.*' "$prefix/npm.log" || echo "npm ping failed")
    echo "skipped: $registry is not reachable ($why; npm's log: $prefix/npm-logs, its output: $prefix/npm.log)"
    exit 77
  fi
  if ! timeout 300 npm install "${npm_options[@]}" --no-audit --no-fund --no-save \
      whatwg-url@16.0.1 urlpattern-polyfill@10.1.0 >>"$prefix/npm.log" 2>&1; then
    echo "skipped: could not install whatwg-url and urlpattern-polyfill from $registry (npm's log: $prefix/npm-logs, its output: $prefix/npm.log)"
    exit 77
  fi
fi
NODE_PATH="$prefix/node_modules" exec node "$here/differential.mjs" "$oracle" "$prefix/node_modules"
