#!/usr/bin/env bash
# Runs Windows test executables under Wine in a prefix of their own.
# Usage: run_under_wine.sh WINE64 WINESERVER PREFIX EXE...
# Exit status 0 only when every executable passes.
set -uo pipefail
wine=$1 wineserver=$2 prefix=$3
shift 3

export WINEPREFIX=$prefix WINEDEBUG=-all
# No .NET runtime or HTML engine: the tests need neither, and Wine would
# otherwise offer to install them while it makes the prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The tests replace this profile's store folder; they refuse to do that in
# any profile that is not marked as theirs to use.
export ORV_TEST_DISPOSABLE_PROFILE=1

# A run that failed may have left the profile changed (a test that died
# before putting the AppData folder back): start the next one afresh.
clean_marker=$prefix/.orv-last-run-passed
if [[ -d $prefix && ! -f $clean_marker ]]; then
  echo "Removing the Wine prefix of a failed run: $prefix"
  rm -rf -- "$prefix"
fi
rm -f -- "$clean_marker"
# Making a prefix runs no code of ours, and on a loaded machine it has
# failed once in a while: it is tried twice, afresh, and a failure shows
# what Wine said.
make_prefix() {
  local log=$prefix.wineboot.log
  "$wine" wineboot --init >"$log" 2>&1 && "$wineserver" -w && [[ -f $prefix/system.reg ]] && return 0
  echo "wineboot failed; what it said last:"
  tail -n 20 -- "$log"
  "$wineserver" -k 2>/dev/null
  "$wineserver" -w 2>/dev/null
  rm -rf -- "$prefix"
  return 1
}
if [[ ! -f $prefix/system.reg ]]; then
  echo "Creating the Wine prefix $prefix"
  make_prefix || make_prefix || exit 1
fi

status=0
for exe in "$@"; do
  echo "== $(basename "$exe")"
  if [[ ! -f $exe ]]; then
    echo "missing: $exe"
    status=1
    continue
  fi
  "$wine" "$exe" --gtest_color=no || status=1
done
# Leave no server of this prefix behind.
"$wineserver" -w
[[ $status -eq 0 ]] && touch -- "$clean_marker"
exit $status
