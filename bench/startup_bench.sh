#!/usr/bin/env bash
# Start-up of the desktop program: the time from the process start to the main
# window shown, and the resident memory then, with 1000 objects in [TableAddr],
# with a UDG command history of 10 000 lines (starting on the PBR page and on
# the UDG page, which reads and fits the history before it shows) and, for
# comparison, with an empty settings file. Runs under Xvfb when it is
# installed (a real X server), otherwise on the offscreen platform.
#   bench/startup_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-7}
program="$PWD/$build/src/app/trelvo"
[ -x "$program" ] || { echo "no $program: build the trelvo target first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/big" "$work/history" "$work/history-udg" "$work/empty"
{
  printf '[CurrentDate]\r\ndate1=15.03.2007\r\ndate2=15.03.2007\r\n'
  printf '[TableAddr]\r\nCount=1000\r\n'
  for i in $(seq 0 999); do
    printf '%d=Объект %d;%d;1:%d:1;1:%d:2;1:%d:3;2:%d:1;2:%d:2;2:%d:3;3:%d:1\r\n' \
      "$i" "$i" "$((12355 + i))" "$i" "$i" "$i" "$i" "$i" "$i" "$i"
  done
} | iconv -f UTF-8 -t CP1251 > "$work/big/trelvo.ini"
# 10 000 commands, one a minute back from 15.03.2007 23:59, latest begin first.
awk 'BEGIN {
  split("31 28 31 30 31 30 31 31 30 31 30 31", dim, " ");
  d = 15; m = 3; t = 24 * 60 - 1;
  for (i = 0; i < 10000; i++) {
    h = int(t / 60); n = t % 60;
    e = (t + 60) % 1440;
    printf "%02d.%02d.2007 %02d:%02d;%d;%02d.%02d.2007 %02d:%02d;%02d.%02d.2007 %02d:%02d;%d,5;Оператор %d;\r\n",
      d, m, h, n, i % 4, d, m, h, n, d, m, int(e / 60), e % 60, i % 100, i % 7;
    if (--t < 0) { t = 1439; if (--d < 1) { m--; d = dim[m]; } }
  }
}' | iconv -f UTF-8 -t CP1251 > "$work/history/trelvo.all"
printf '[CurrentDate]\r\ndate1=15.03.2007\r\ndate2=15.03.2007\r\n' > "$work/history/trelvo.ini"
cp "$work/history/trelvo.all" "$work/history-udg/"
printf '[WindowProperties]\r\nPage=UDG\r\n' > "$work/history-udg/trelvo.ini"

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

report() {
  local name=$1 file=$2
  sort -n "$file" | awk -v name="$name" '{ms[NR]=$1; inner[NR]=$2; rss[NR]=$3}
    END { m=int((NR+1)/2);
          printf "%-28s start to window shown: median %d ms (min %d, max %d; in-process %d ms), VmRSS %d kB, %d runs\n",
                 name, ms[m], ms[1], ms[NR], inner[m], rss[m], NR }'
}

platform=$(command -v xvfb-run >/dev/null && echo Xvfb || echo offscreen)
echo "trelvo start-up ($platform, $(nproc) cores)"
run "$program" "$work/big/trelvo.ini" "$runs" > "$work/big.txt"
run "$program" "$work/history/trelvo.ini" "$runs" > "$work/history.txt"
run "$program" "$work/history-udg/trelvo.ini" "$runs" > "$work/history-udg.txt"
run "$program" "$work/empty/trelvo.ini" "$runs" > "$work/empty.txt"
report "1000 objects in [TableAddr]" "$work/big.txt"
report "10 000 UDG commands" "$work/history.txt"
report "the same, UDG page shown" "$work/history-udg.txt"
report "empty settings file" "$work/empty.txt"
