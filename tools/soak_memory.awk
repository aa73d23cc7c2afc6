# The soak's memory verdict. Reads "cycle rss_mb" lines (the resident memory
# at the end of each cycle) and compares the mean of the first third of the
# cycles after the warm-up with the mean of the last third: memory that grows
# from cycle to cycle moves the second past the first, while one noisy cycle
# moves a mean by only a share of its spike. Prints one line; exits 1 when the
# last third's mean passes the first's by more than `limit` MB.
#
#   awk -v warm=3 -v limit=32 -f tools/soak_memory.awk rss.txt
#
# Fewer than kMinCycles cycles after the warm-up are too few to judge: the
# line says so and the exit status is 0. Cycles with no reading (0) are left
# out. The trend (least squares over the same cycles) is printed to help read
# a failure; the verdict rests on the means alone.

BEGIN { kMinCycles = 3; n = 0 }

$1 > warm && $2 > 0 { cycle[n] = $1; rss[n] = $2; ++n }

function mean(from, to,    i, sum) {
  for (i = from; i < to; ++i) sum += rss[i]
  return sum / (to - from)
}

END {
  if (n < kMinCycles) {
    printf "memory: %d cycles after the %d of warm-up, too few to judge\n", n, warm
    exit 0
  }
  third = int(n / 3)
  first = mean(0, third)
  last = mean(n - third, n)
  for (i = 0; i < n; ++i) { sx += cycle[i]; sy += rss[i] }
  for (i = 0; i < n; ++i) {
    dx = cycle[i] - sx / n
    sxx += dx * dx
    sxy += dx * (rss[i] - sy / n)
  }
  slope = sxx > 0 ? sxy / sxx : 0
  growth = last - first
  printf "memory: mean %.0f MB over cycles %d-%d, %.0f MB over cycles %d-%d " \
         "(%+.0f MB, limit %d MB; trend %+.1f MB a cycle)\n", \
         first, cycle[0], cycle[third - 1], last, cycle[n - third], cycle[n - 1], \
         growth, limit, slope
  if (growth > limit) {
    printf "FAIL: memory grew by %.0f MB from the first third of the cycles to the last\n", growth
    exit 1
  }
  exit 0
}
