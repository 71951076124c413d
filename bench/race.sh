# Times one of our commands against its peer, for the run scripts that
# source this. The two run in turn, round after round, so that what drifts
# on the machine over a row (the disk's queue, the page cache, the journal)
# falls on both alike; each run writes into $OUT, made empty first, after
# the dirty pages of the runs before have gone to the disk.
#
#   race ROUNDS PEER_NAME OUR_NAME PEER_COMMAND... -- OUR_COMMAND...
#
# Prints the best wall time and the largest peak memory of each, and sets
# PEER_BEST and OUR_BEST (microseconds) and OUR_RSS (KiB). Needs $OUT and a
# scratch directory $WORK.

# race_run COMMAND...: one run, as each run of a race is made (the run
# scripts' own measures take it too); sets RUN_US and RUN_KB.
race_run() {
  rm -rf "$OUT" && mkdir -p "$OUT"
  sync
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$WORK/race.rss" "$@"
  end=$(date +%s%N)
  RUN_US=$(((end - start) / 1000))
  RUN_KB=$(tail -n 1 "$WORK/race.rss")
}

race() {
  local rounds=$1 peer_name=$2 our_name=$3
  shift 3
  local peer=() ours=() seen=0
  for arg in "$@"; do
    if [ "$seen" = 0 ] && [ "$arg" = -- ]; then seen=1; continue; fi
    if [ "$seen" = 0 ]; then peer+=("$arg"); else ours+=("$arg"); fi
  done
  local peer_best="" peer_rss=0 our_best="" our_rss=0
  for _ in $(seq "$rounds"); do
    race_run "${peer[@]}"
    if [ -z "$peer_best" ] || [ "$RUN_US" -lt "$peer_best" ]; then peer_best=$RUN_US; fi
    if [ "$RUN_KB" -gt "$peer_rss" ]; then peer_rss=$RUN_KB; fi
    race_run "${ours[@]}"
    if [ -z "$our_best" ] || [ "$RUN_US" -lt "$our_best" ]; then our_best=$RUN_US; fi
    if [ "$RUN_KB" -gt "$our_rss" ]; then our_rss=$RUN_KB; fi
  done
  PEER_BEST=$peer_best OUR_BEST=$our_best OUR_RSS=$our_rss
  printf '  %-36s %9.3f s  %8d KiB\n' "$peer_name" "$(echo "$peer_best / 1000000" | bc -l)" "$peer_rss"
  printf '  %-36s %9.3f s  %8d KiB\n' "$our_name" "$(echo "$our_best / 1000000" | bc -l)" "$our_rss"
}
