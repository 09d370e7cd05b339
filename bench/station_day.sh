#!/usr/bin/env bash
# CPU time of wx42 for one day of station time, in each presenter: stationsim
# and wx42's clock run RATE times as fast (default 480: a day in 3 minutes),
# wx42 answers the dialog with its defaults (4-minute periods, RAM drive) and
# records; the CPU time (user + system) it uses from its first data line until
# a day of its clock has passed is the figure. Headless (keys from a FIFO),
# terminal (tmux, 80 x 60) and window (Xvfb) run at the same time; repeated
# MEASURE_RUNS times (default 3), medians printed.
#
#   bench/station_day.sh [BUILD_DIR] [RATE]
#
# A faster clock means fewer screen frames per station day than at the real
# pace (the presenters show at most about 60 frames a real second), so the
# terminal and window figures are lower bounds of the real pace's.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
rate=${2:-480}
runs=${MEASURE_RUNS:-3}
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/lib.sh
source "$top/bench/lib.sh"
tmux_socket=wx42-day-$$
trap 'tmux -L "$tmux_socket" kill-server 2>/dev/null || true; cleanup' EXIT

Xvfb -displayfd 4 -screen 0 1600x1200x24 -nolisten tcp 4>"$scratch/display" 2>/dev/null &
pids+=("$!")
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
display=":$(cat "$scratch/display")"

kinds=(headless terminal window)
declare -A results
for r in $(seq "$runs"); do
  declare -A wx_pid=() dir_of=()
  for kind in "${kinds[@]}"; do
    dir=$(station "$kind-$r")
    "$build/bin/stationsim" --rate "$rate" --seed "$r" --link "$dir/com1" >/dev/null 2>&1 &
    pids+=("$!")
    for _ in $(seq 50); do [ -e "$dir/com1" ] && break; sleep 0.1; done
    args=(--clock-rate "$rate" --com1 "$dir/com1" --ramdrive "$dir/ram")
    case $kind in
      headless)
        mkfifo "$dir/keys"
        exec {fd}<>"$dir/keys"
        (cd "$dir" && exec "$build/bin/wx42" --display headless "${args[@]}" <keys >/dev/null 2>stderr) &
        wx_pid[$kind]=$!
        pids+=("$!")
        printf '\n%.0s' $(seq 12) >&"$fd"
        ;;
      terminal)
        tmux -L "$tmux_socket" new-session -d -s "t$r" -x 80 -y 60 -c "$dir" \
          "exec '$build/bin/wx42' --display terminal ${args[*]} 2>stderr"
        wx_pid[$kind]=$(tmux -L "$tmux_socket" list-panes -t "t$r" -F '#{pane_pid}')
        sleep 0.5
        for _ in $(seq 12); do tmux -L "$tmux_socket" send-keys -t "t$r" Enter; sleep 0.05; done
        ;;
      window)
        (cd "$dir" && DISPLAY=$display exec "$build/bin/wx42" --display window "${args[@]}" >/dev/null 2>stderr) &
        wx_pid[$kind]=$!
        pids+=("$!")
        window=$(DISPLAY=$display timeout 20 xdotool search --sync --all --pid "$!" --name '^wx42$' | head -n 1)
        DISPLAY=$display xdotool windowfocus --sync "$window"
        for _ in $(seq 12); do DISPLAY=$display xdotool key Return; sleep 0.05; done
        ;;
    esac
    dir_of[$kind]=$dir
  done
  # From each one's first data line, a day of its clock.
  declare -A start=()
  for kind in "${kinds[@]}"; do
    for _ in $(seq 600); do [ -s "${dir_of[$kind]}/ram" ] && break; sleep 0.1; done
    [ -s "${dir_of[$kind]}/ram" ] || { echo "$kind: no data line: $(cat "${dir_of[$kind]}/stderr")" >&2; exit 1; }
    start[$kind]=$(cpu_ticks "${wx_pid[$kind]}")
  done
  sleep "$(awk -v r="$rate" 'BEGIN { print 86400 / r }')"
  for kind in "${kinds[@]}"; do
    p=${wx_pid[$kind]}
    kill -0 "$p" 2>/dev/null || { echo "$kind ended: $(cat "${dir_of[$kind]}/stderr")" >&2; exit 1; }
    results[$kind]+="$(awk -v c="$(($(cpu_ticks "$p") - start[$kind]))" -v t="$ticks_per_second" \
      'BEGIN { print c / t }') "
    kill "$p" 2>/dev/null || true
  done
  tmux -L "$tmux_socket" kill-server 2>/dev/null || true
done
for kind in "${kinds[@]}"; do
  # shellcheck disable=SC2086
  printf '%-9s %s CPU seconds per station day (median of %d at %sx)\n' "$kind" \
    "$(printf '%s\n' ${results[$kind]} | median)" "$runs" "$rate"
done
