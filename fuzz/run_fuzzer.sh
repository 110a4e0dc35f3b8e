#!/bin/sh
# run_fuzzer.sh PROGRAM SECONDS WORKDIR FUZZDIR NAME [libFuzzer options...]
# Runs every committed regression input of NAME once, then fuzzes over the committed
# corpus for SECONDS. New inputs and any crash go to WORKDIR, never into the source
# tree; a crash makes the run fail, and the input that caused it is named in the log.
set -eu
program=$1 seconds=$2 work=$3 fuzzdir=$4 name=$5
shift 5
mkdir -p "$work"
# Absolute paths, because the run happens in WORKDIR: with -jobs, libFuzzer writes its
# fuzz-N.log files into the current folder.
program=$(realpath "$program") work=$(realpath "$work") fuzzdir=$(realpath "$fuzzdir")
cd "$work"

corpus=$fuzzdir/corpus/$name
regressions=$fuzzdir/regressions/$name
dictionary=$fuzzdir/$name.dict
mkdir -p "$work/new" "$work/artifacts"

options="-timeout=10 -rss_limit_mb=2048 -max_len=70000 -print_final_stats=1 -artifact_prefix=$work/artifacts/"
[ -f "$dictionary" ] && options="$options -dict=$dictionary"

# Regression inputs: each one runs once, and each must pass.
if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
  echo "== $name: regression inputs"
  # shellcheck disable=SC2086
  "$program" $options "$regressions"/*
fi

echo "== $name: corpus, then ${seconds}s of fresh inputs"
dirs="$work/new"
[ -d "$corpus" ] && dirs="$dirs $corpus"
# shellcheck disable=SC2086
exec "$program" $options -max_total_time="$seconds" "$@" $dirs
