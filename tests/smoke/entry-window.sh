#!/usr/bin/env bash
# entry-window.sh DIR KYUSEI: the real program on the X server with a window manager that
# DISPLAY names, driven through XTest as a person drives it: a name typed, 31日 picked with the
# keys, 2月 clicked with the pointer, the start button clicked. The start must be refused, not
# confirmed. Then, with a real day, the focused option button must show cyan, Enter on the
# focused start button must open the confirmation, and OK and the back button must bring the
# entry window back. Each run keeps its files in a new folder in DIR, removed when it passes;
# on failure the screen is kept there in failed.png.
set -euo pipefail

readonly parent=${1:?usage: $0 DIR KYUSEI} kyusei=${2:?usage: $0 DIR KYUSEI}
: "${DISPLAY:?entry-window: no X server in DISPLAY}"
# Runs in other locales and font sets go side by side, each with a folder of its own.
mkdir -p "$parent"
dir=$(mktemp -d "$parent/run.XXXXXX")
readonly dir
export QT_QPA_PLATFORM=xcb HOME=$dir/home
unset WAYLAND_DISPLAY

# Where the entry window's controls are, in pixels of its client area (twips / 15). A face with
# taller lines makes the window taller, and the start button keeps its place above the bottom.
readonly MonthListLeft=120 MonthListTop=176
readonly StartButtonX=160 StartButtonAboveBottom=34
readonly MaleOptionLeft=248 MaleOptionTop=184 MaleOptionSize=49x12 # grown only around it

pid=
finish() {
    if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
}
trap finish EXIT

fail() {
    echo "entry-window: $*" >&2
    import -window root "$dir/failed.png" 2>/dev/null && echo "screen kept in $dir/failed.png" >&2
    echo "--- program output" >&2
    cat "$dir/log/kyusei.out" >&2 || true
    exit 1
}

active_name() { xdotool getactivewindow getwindowname 2>/dev/null || true; }

# Waits until the active window has the title; prints its id.
wait_for_active() {
    for _ in $(seq 200); do
        if [[ $(active_name) == "$1" ]]; then
            xdotool getactivewindow
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Presses a key until the active window is titled NAME and is not the window EXCEPT: a key
# pressed while the window manager is still handing the focus to a new window is lost, as it
# would be for a person, so it is pressed again, three times at most.
press_until() {
    local key=$1 name=$2 except=${3:-}
    for _ in 1 2 3; do
        sleep 0.3 # the focus settles in the window that has just become active
        xdotool key "$key"
        for _ in $(seq 50); do
            [[ $(active_name) == "$name" && $(xdotool getactivewindow) != "$except" ]] && return 0
            sleep 0.1
        done
    done
    return 1
}

# The client area's top left corner on the screen and its height, as "X Y HEIGHT".
origin() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /^ *Height:/ {h = $NF} END {print x, y, h}'
}

# The colours of a pixel column, top to bottom, one "#RRGGBB" a line.
column_colours() {
    import -depth 8 -window root -crop "1x$3+$1+$2" txt:- | awk 'NR > 1 {print $3}'
}

count_colour() {
    import -depth 8 -window root -crop "$1" txt:- | grep -c "$2" || true
}

mkdir -p "$dir/log" "$dir/home"
"$kyusei" </dev/null >"$dir/log/kyusei.out" 2>&1 &
pid=$!

main=$(wait_for_active 九星占い) || fail "the entry window never became active"
read -r x y height < <(origin "$main")
sleep 0.5 # the focus settles in the name box

# Letters of the keyboard map: xdotool types other characters by remapping a key for each,
# which a program slow to read the map (under a sanitizer) sees as another key.
xdotool type --delay 40 Yamada
xdotool key Tab Tab Tab End # the day list, its last day: 31日
sleep 0.3

# The selected 1月 is the first highlighted band of the month list: its height is the row's.
band_start=-1 band_length=0 run_start=0 run_length=0 previous=
row=0
while read -r colour; do
    if [[ $colour == "$previous" ]]; then
        run_length=$((run_length + 1))
    else
        previous=$colour run_start=$row run_length=1
    fi
    if [[ $colour != '#FFFFFF' && $colour != '#00FFFF' && $run_length -gt $band_length ]]; then
        band_start=$run_start band_length=$run_length
    fi
    row=$((row + 1))
done < <(column_colours $((x + MonthListLeft + 3)) $((y + MonthListTop)) 60)
((band_length >= 8)) || fail "no selected month row found in the month list"

# Below 1月 the list's white ground reaches down to its frame: twelve whole rows of it, the
# months without a scroll bar.
last_white=-1 row=0
while read -r colour; do
    [[ $colour == '#FFFFFF' ]] && last_white=$row
    row=$((row + 1))
done < <(column_colours $((x + MonthListLeft + 3)) $((y + MonthListTop)) $((height - MonthListTop)))
shown=$((last_white + 1 - band_start))
((shown == 12 * band_length)) ||
    fail "the month list shows $shown pixels of rows of $band_length, not twelve rows"
echo "entry-window: the month list shows twelve rows of $band_length pixels"
february=$((y + MonthListTop + band_start + band_length + band_length / 2))
xdotool mousemove $((x + MonthListLeft + 15)) "$february" click 1
sleep 0.3
xdotool mousemove $((x + StartButtonX)) $((y + height - StartButtonAboveBottom)) click 1

for _ in $(seq 200); do
    shown=$(active_name)
    [[ $shown == 確認 ]] && fail "31 February was confirmed for a reading"
    [[ $shown == 九星占い && $(xdotool getactivewindow) != "$main" ]] && break
    sleep 0.1
done
box=$(xdotool getactivewindow)
[[ $box != "$main" ]] || fail "the start was neither refused nor confirmed"
echo "entry-window: the start without a day was refused"
press_until Return 九星占い "$box" || fail "the refusal box did not close on Enter"
[[ $(xdotool getactivewindow) == "$main" ]] || fail "the entry window did not come back"

xdotool key Home Tab # 1日, then the option button 男性
sleep 0.3
cyan=$(count_colour "$MaleOptionSize+$((x + MaleOptionLeft))+$((y + MaleOptionTop))" '#00FFFF')
((cyan > 50)) || fail "the focused option button shows no cyan ($cyan pixels)"
echo "entry-window: the focused option button shows $cyan cyan pixels"

xdotool key Tab # the start button, pressed by Enter
press_until Return 確認 || fail "Enter on the focused start button opened no confirmation"
echo "entry-window: Enter on the start button asked for confirmation"
press_until Return Form2 || fail "OK showed no reading"
sleep 0.3
xdotool key Tab Tab # the back button
press_until Return 九星占い || fail "Enter on the back button did not go back"
[[ -z $(xdotool search --onlyvisible --name '^Form2$' 2>/dev/null) ]] ||
    fail "the result window stayed open after going back"
echo "entry-window: Enter on the back button went back"

xdotool key alt+F4
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "closing the entry window did not end the program"
status=0
wait "$pid" || status=$?
pid=
((status == 0)) || fail "the program ended with status $status"
echo "entry-window: closed, status 0"

# Started again and ended by the session's SIGTERM: it ends by itself, as a close ends it.
"$kyusei" </dev/null >"$dir/log/kyusei.out" 2>&1 &
pid=$!
wait_for_active 九星占い >/dev/null || fail "the entry window never became active again"
kill -TERM "$pid"
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "SIGTERM did not end the program"
status=0
wait "$pid" || status=$?
pid=
((status == 0)) || fail "after SIGTERM the program ended with status $status"
echo "entry-window: SIGTERM ended it, status 0"
rm -rf "$dir"
