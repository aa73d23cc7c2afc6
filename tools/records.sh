#!/usr/bin/env bash
# The recorded games of tests/records/ that the record corpus tests replay
# (see tests/records/README.md).
#
#   tools/records.sh dumps [BUILD]   # stores what each record's replay shows now
#   tools/records.sh make [BUILD]    # records every game again from its script, then dumps
#
# BUILD is the build folder (default build) holding src/kelvox and
# tests/e2e_tests. Run "dumps" after a change of behaviour made on purpose,
# "make" when the records themselves must change (their format, a script).
set -euo pipefail
cd "$(dirname "$0")/.."

RECORDS=tests/records
# The crash_cut record is the fight's, cut as a crash leaves it: the lines
# of the frames before this one, half of the next line, and no end line.
CUT_SOURCE=fight
CUT_FRAME=700

usage() {
  echo "usage: tools/records.sh dumps|make [BUILD]" >&2
  exit 2
}

dumps() {
  KELVOX_RECORDS_UPDATE=1 ALSOFT_DRIVERS=null "$1/tests/e2e_tests" \
    --gtest_filter='Records/RecordCorpusE2ETest.*' --gtest_brief=1
  du -ch "$RECORDS"/*.rec "$RECORDS"/*.dumps | tail -1
}

make_records() {
  local script name
  for script in "$RECORDS"/*.script; do
    name=$(basename "$script" .script)
    ALSOFT_DRIVERS=null "$1/src/kelvox" --data-dir=data --video=null --mode=640x360 \
      --fixed-step=16 --script="$script" --record="$RECORDS/$name.rec" >/dev/null
  done
  awk -v cut="$CUT_FRAME" '
    /^[0-9]+ / && $1 >= cut { printf "%s", substr($0, 1, int(length($0) / 2)); exit }
    { print }' "$RECORDS/$CUT_SOURCE.rec" >"$RECORDS/crash_cut.rec"
}

[[ $# -ge 1 && $# -le 2 ]] || usage
build=${2:-build}
case $1 in
  dumps) dumps "$build" ;;
  make) make_records "$build" && dumps "$build" ;;
  *) usage ;;
esac
