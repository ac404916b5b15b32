#!/usr/bin/env bash
# vorl-suite-report's speed, end to end, with hyperfine, on synthetic results files
# (bench/results_maker: 22 tests a run, each with a transcript, three failures a run):
#   - html of 10, 25, 50 and 100 runs, each one's time and page size against 10 runs' (growth
#     linear in the runs reads 2.5, 5 and 10);
#   - html of 10 and 100 runs of one label (one tool's history: one column, a strip of outcomes
#     per test), and the ratio of 100 to 10;
#   - merge of 100 shard files of one run;
#   - html, summary, compare and merge of a run whose one test printed 200 MB (results_maker
#     huge): the time and the peak memory (GNU time's %M), each against the same command on 10
#     runs (html, summary) or two (compare, merge of one 22-test file): the reader keeps only
#     the two ends of a text, so the memory of html, summary and compare stays that of a small
#     file; merge writes every byte again and holds its input;
#   - headless Chromium (scripts/headless-chromium.sh --screenshot, which waits until the page
#     has loaded and takes the first screen) opening the 100-run page, against an empty page:
#     the difference is what showing the page takes beyond starting the browser.
# Goals: html of 100 runs <= 1 s, of 100 runs of one label <= 1 s, merge of 100 shards <= 0.5 s,
# the 100-run page shown within 2 s of opening it, html of the 200 MB transcript in at most 64 MB
# of memory; exits 1 when one is missed.
#   bench/report_bench.sh [BUILD_DIR]    (default build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
report=$build/report/vorl-suite-report
maker=$build/bench/results_maker
for program in "$report" "$maker"; do
  [ -x "$program" ] || { echo "no $program (build the tree with tests first)" >&2; exit 2; }
done
command -v hyperfine >/dev/null || { echo "hyperfine is not installed" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "GNU time is not installed (/usr/bin/time)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vorl-report-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/runs" "$work/shards" "$work/history"
"$maker" runs 100 "$work/runs"
"$maker" history 100 "$work/history"
"$maker" shards 100 "$work/shards"
mkdir "$work/huge"
"$maker" huge 200 "$work/huge"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors"

# The mean wall-clock time hyperfine wrote to the JSON file $1 for each command, in command
# order, one a line, in seconds; cpu_means: the mean processor time (user and system, the
# command's children's included), which a machine shared with other work disturbs less.
means() { sed -n 's/.*"mean": *\([0-9.e+-]*\).*/\1/p' "$1"; }
cpu_means() {
  sed -n 's/.*"\(user\|system\)": *\([0-9.e+-]*\).*/\2/p' "$1" | paste -d' ' - - |
    awk '{ printf "%.3f\n", $1 + $2 }'
}

counts=(10 25 50 100)
commands=()
for n in "${counts[@]}"; do
  files=$(printf "$work/runs/run-%03d.json " $(seq 1 "$n"))
  commands+=("$report html $files-o $work/page-$n.html")
done
hyperfine --shell=none --warmup 2 --runs 10 --export-json "$work/html.json" \
  -n "html, 10 runs" -n "html, 25 runs" -n "html, 50 runs" -n "html, 100 runs" "${commands[@]}"
mapfile -t html_means < <(means "$work/html.json")
mapfile -t html_cpu < <(cpu_means "$work/html.json")

# The history's files are given newest first: the page orders them by their start.
hyperfine --shell=none --warmup 2 --runs 10 --export-json "$work/history.json" \
  -n "html, 10 runs of one label" -n "html, 100 runs of one label" \
  "$report html $(printf "$work/history/history-%03d.json " $(seq 10 -1 1))-o $work/history-10.html" \
  "$report html $(printf "$work/history/history-%03d.json " $(seq 100 -1 1))-o $work/history-100.html"
mapfile -t history_means < <(means "$work/history.json")
mapfile -t history_cpu < <(cpu_means "$work/history.json")

hyperfine --shell=none --warmup 2 --runs 10 --export-json "$work/merge.json" -n "merge, 100 shards" \
  "$report merge $(printf "$work/shards/shard-%03d.json " $(seq 1 100))-o $work/merged.json"
merge_mean=$(means "$work/merge.json")
merge_cpu=$(cpu_means "$work/merge.json")

echo '<!DOCTYPE html><html><head><title>empty</title></head><body></body></html>' >"$work/empty.html"
hyperfine --warmup 1 --runs 5 --export-json "$work/browser.json" \
  -n "chromium, empty page" -n "chromium, 100-run page" \
  "$root/scripts/headless-chromium.sh file://$work/empty.html --screenshot=$work/empty.png >/dev/null 2>&1" \
  "$root/scripts/headless-chromium.sh file://$work/page-100.html --screenshot=$work/page.png >/dev/null 2>&1"
mapfile -t browser_means < <(means "$work/browser.json")
mapfile -t browser_cpu < <(cpu_means "$work/browser.json")

# "SECONDS KILOBYTES" of one run of the command, its output thrown away: GNU time's elapsed
# time and peak resident memory (its last line: before it, time notes a status other than 0,
# as compare's 1 when a test newly fails).
time_and_memory() {
  /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" >/dev/null || true
  tail -n 1 "$work/time.txt"
}
ten=$(printf "$work/runs/run-%03d.json " $(seq 1 10))
huge=$work/huge/huge.json
# Each line: what, then the small command's time and memory, then the huge one's.
{
  # shellcheck disable=SC2086 # $ten is a list of files
  echo "html $(time_and_memory "$report" html $ten -o "$work/small.html") \
$(time_and_memory "$report" html "$huge" -o "$work/huge.html")"
  # shellcheck disable=SC2086
  echo "summary $(time_and_memory "$report" summary $ten) $(time_and_memory "$report" summary "$huge")"
  echo "compare $(time_and_memory "$report" compare "$work/runs/run-001.json" "$work/runs/run-002.json") \
$(time_and_memory "$report" compare "$work/runs/run-001.json" "$huge")"
  echo "merge $(time_and_memory "$report" merge "$work/runs/run-001.json" -o "$work/small-merged.json") \
$(time_and_memory "$report" merge "$huge" -o "$work/huge-merged.json")"
} >"$work/huge.txt"
huge_page=$(stat -c %s "$work/huge.html")
rm -f "$work/huge-merged.json"

echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "runs  html time  ratio  processor  ratio  page size   ratio   (ratios against 10 runs)"
for i in "${!counts[@]}"; do
  size=$(stat -c %s "$work/page-${counts[$i]}.html")
  awk -v n="${counts[$i]}" -v t="${html_means[$i]}" -v bt="${html_means[0]}" \
    -v c="${html_cpu[$i]}" -v bc="${html_cpu[0]}" -v s="$size" \
    -v bs="$(stat -c %s "$work/page-10.html")" \
    'BEGIN { printf "%4d  %7.3f s  %5.2f  %7.3f s  %5.2f  %6.2f MB  %6.2f\n",
             n, t, t / bt, c, c / bc, s / 1e6, s / bs }'
done
for i in 0 1; do
  n=$([ "$i" = 0 ] && echo 10 || echo 100)
  awk -v n="$n" -v t="${history_means[$i]}" -v bt="${history_means[0]}" \
    -v c="${history_cpu[$i]}" -v bc="${history_cpu[0]}" -v s="$(stat -c %s "$work/history-$n.html")" \
    -v bs="$(stat -c %s "$work/history-10.html")" \
    'BEGIN { printf "%4d  %7.3f s  %5.2f  %7.3f s  %5.2f  %6.2f MB  %6.2f   (runs of one label)\n",
             n, t, t / bt, c, c / bc, s / 1e6, s / bs }'
done
echo "200 MB transcript  time    ratio  memory     ratio   (ratios against 10 runs; compare and merge: one run)"
awk '{ printf "%-17s %6.2f s  %6.1f  %6.1f MB  %6.1f\n", $1, $4, $4 / ($2 > 0 ? $2 : 0.01), $5 / 1024, $5 / $3 }' \
  "$work/huge.txt"
echo "page of the 200 MB transcript: $(awk -v s="$huge_page" 'BEGIN { printf "%.2f MB", s / 1e6 }')"
huge_html_memory=$(awk '$1 == "html" { print $5 }' "$work/huge.txt")
awk -v html="${html_means[3]}" -v html_cpu="${html_cpu[3]}" -v merge="$merge_mean" \
  -v history="${history_means[1]}" -v history_cpu="${history_cpu[1]}" \
  -v merge_cpu="$merge_cpu" -v empty="${browser_means[0]}" -v page="${browser_means[1]}" \
  -v empty_cpu="${browser_cpu[0]}" -v page_cpu="${browser_cpu[1]}" \
  -v huge_memory="$huge_html_memory" 'BEGIN {
    shown = page - empty
    printf "html, 100 runs: %.3f s (processor %.3f s; goal <= 1 s): %s\n", html, html_cpu,
      html <= 1 ? "met" : "MISSED"
    printf "html, 100 runs of one label: %.3f s (processor %.3f s; goal <= 1 s): %s\n", history,
      history_cpu, history <= 1 ? "met" : "MISSED"
    printf "merge, 100 shards: %.3f s (processor %.3f s; goal <= 0.5 s): %s\n", merge, merge_cpu,
      merge <= 0.5 ? "met" : "MISSED"
    printf "chromium: the 100-run page %.2f s from its start (processor %.2f s), an empty page %.2f s (processor %.2f s): shown %.2f s after opening (goal <= 2 s): %s\n",
      page, page_cpu, empty, empty_cpu, shown, shown <= 2 ? "met" : "MISSED"
    printf "html of a 200 MB transcript: %.1f MB of memory (goal <= 64 MB): %s\n", huge_memory / 1024,
      huge_memory <= 64 * 1024 ? "met" : "MISSED"
    exit (html <= 1 && history <= 1 && merge <= 0.5 && shown <= 2 && huge_memory <= 64 * 1024) ? 0 : 1
  }'
