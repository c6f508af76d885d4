#!/usr/bin/env bash
# Start-up of the desktop program: the time from the process start to the main
# window shown, and the resident memory then, with 1000 objects in [TableAddr]
# and 10 000 lines of command history, against an empty installation started in
# the same rounds, one after the other; and the same history with the UDG page
# shown at start, which reads it and fits the grid's columns before showing; and a
# filled day of 3 series with the chart under the grid shown against the same day
# with it hidden. Runs under Xvfb when it is installed (a
# real X server), otherwise on the offscreen platform. The autostart entry that
# start-up writes goes into a scratch XDG_CONFIG_HOME.
#   bench/startup_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-7}
program="$PWD/$build/src/app/trelvo"
[ -x "$program" ] || { echo "no $program: build the trelvo target first" >&2; exit 1; }

work=$(mktemp -d "${TRELVO_BENCH_DIR:-${TMPDIR:-/tmp}}/trelvo-startup.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/big" "$work/udg" "$work/empty" "$work/config"
export XDG_CONFIG_HOME="$work/config"
{
  printf '[CurrentDate]\r\ndate1=15.03.2007\r\ndate2=15.03.2007\r\n'
  printf '[TableAddr]\r\nCount=1000\r\n'
  for i in $(seq 0 999); do
    printf '%d=Объект %d;%d;1:%d:1;1:%d:2;1:%d:3;2:%d:1;2:%d:2;2:%d:3;3:%d:1\r\n' \
      "$i" "$i" "$((12355 + i))" "$i" "$i" "$i" "$i" "$i" "$i" "$i"
  done
} | iconv -f UTF-8 -t CP1251 > "$work/big/trelvo.ini"
# Command history, latest begin first: six fields, each ended by ";".
awk 'BEGIN { for (i = 0; i < 10000; i++) {
  m = 9999 - i; d = 1 + int(m / 1440); h = int(m % 1440 / 60); n = m % 60;
  printf "%02d.01.2026 %02d:%02d;%d;%02d.01.2026 %02d:%02d;%02d.01.2026 %02d:%02d;%d,5;Оператор %d;\r\n",
         d, h, n, i % 4, d, h, n, d, h, n, i % 100, i % 7 } }' |
  iconv -f UTF-8 -t CP1251 > "$work/big/trelvo.all"
cp "$work/big/trelvo.all" "$work/udg/"
printf '[WindowProperties]\r\nPage=UDG\r\n' > "$work/udg/trelvo.ini"
# A PBR day with 48 values in each of 3 series, the chart shown or not.
mkdir -p "$work/day/Data" "$work/chart/Data"
{
  printf '5\r\n49\r\n'
  for column in 1 2 3; do
    for row in $(seq 1 48); do printf '%d,5\r\n' "$((300 + 10 * row + 40 * column))"; done
  done
  for row in $(seq 1 48); do printf '\r\n'; done
  printf '15.03.2007\r\n'
} > "$work/day/Data/15_03_2007(1).txt"
cp "$work/day/Data/15_03_2007(1).txt" "$work/chart/Data/"
printf '[CurrentDate]\r\ndate1=15.03.2007\r\n' > "$work/day/trelvo.ini"
printf '[CurrentDate]\r\ndate1=15.03.2007\r\n[WindowProperties]\r\nChart=1\r\n' \
  > "$work/chart/trelvo.ini"

# One line per run: "<ms from before exec to shown> <ms seen by the process> <VmRSS kB>".
cat > "$work/measure.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
program=$1 ini=$2 runs=$3
for _ in $(seq "$runs"); do
  t0=$(date +%s%N)
  out=$("$program" --ini "$ini" --quit-after-show 2>/dev/null)
  shown_at=$(sed -n 's/.*shown_at_ns=\([0-9]*\).*/\1/p' <<<"$out")
  inner=$(sed -n 's/.*shown_after_ms=\([0-9.]*\).*/\1/p' <<<"$out")
  rss=$(sed -n 's/.*vmrss_kb=\([0-9]*\).*/\1/p' <<<"$out")
  echo "$(( (shown_at - t0) / 1000000 )) $inner $rss"
done
INNER
chmod +x "$work/measure.sh"

run() {
  if command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1024x768x24" "$work/measure.sh" "$@"
  else
    QT_QPA_PLATFORM=offscreen "$work/measure.sh" "$@"
  fi
}

# Min and median of one column of a result file.
stats() { sort -n -k"$2" "$1" | awk -v k="$2" '{v[NR]=$k} END {printf "%s %s", v[1], v[int((NR+1)/2)]}'; }

platform=$(command -v xvfb-run >/dev/null && echo Xvfb || echo offscreen)
echo "trelvo start-up ($platform, $(nproc) cores, $runs rounds)"
: > "$work/big.txt"
: > "$work/empty.txt"
: > "$work/udg.txt"
: > "$work/day.txt"
: > "$work/chart.txt"
for _ in $(seq "$runs"); do  # one of each per round
  run "$program" "$work/big/trelvo.ini" 1 >> "$work/big.txt"
  run "$program" "$work/empty/trelvo.ini" 1 >> "$work/empty.txt"
  run "$program" "$work/udg/trelvo.ini" 1 >> "$work/udg.txt"
  run "$program" "$work/chart/trelvo.ini" 1 >> "$work/chart.txt"
  run "$program" "$work/day/trelvo.ini" 1 >> "$work/day.txt"
done
read -r chart_min chart_med <<<"$(stats "$work/chart.txt" 1)"
read -r day_min day_med <<<"$(stats "$work/day.txt" 1)"
read -r udg_min udg_med <<<"$(stats "$work/udg.txt" 1)"
read -r big_min big_med <<<"$(stats "$work/big.txt" 1)"
read -r empty_min empty_med <<<"$(stats "$work/empty.txt" 1)"
read -r rss_min rss_med <<<"$(stats "$work/big.txt" 3)"
read -r erss_min erss_med <<<"$(stats "$work/empty.txt" 3)"
awk -v bm="$big_min" -v bd="$big_med" -v em="$empty_min" -v ed="$empty_med" \
    -v um="$udg_min" -v ud="$udg_med" -v rm="$rss_med" -v er="$erss_med" -v n="$runs" \
    -v cm="$chart_min" -v cd="$chart_med" -v dm="$day_min" -v dd="$day_med" 'BEGIN {
  printf "%-46s time  ratio min %.2fx median %.2fx  (measured %d ms, reference %d ms; min, %d rounds)\n",
         "window start, 1000 objects + 10 000 history vs empty:", bm / em, bd / ed, bm, em, n
  printf "%-46s time  ratio min %.2fx median %.2fx  (measured %d ms, reference %d ms; min, %d rounds)\n",
         "window start on the UDG page, 10 000 history vs empty:", um / em, ud / ed, um, em, n
  printf "%-46s time  ratio min %.2fx median %.2fx  (measured %d ms, reference %d ms; min, %d rounds)\n",
         "window start, a day with its chart vs hidden:", cm / dm, cd / dd, cm, dm, n
  printf "%-46s %d kB (empty installation %d kB), ratio %.2fx\n",
         "window start memory (VmRSS, median):", rm, er, rm / er }'

