#!/usr/bin/env bash
# Pictures of Tuvik in each state of the home mode for docs/pictures/, drawn offscreen by the
# headless run: a first run finds when each state is first entered, a second draws it a moment in.
# Then one picture of each play mode, taken through the menu, and of the start-up (the logo, the
# balloon, the permission dialog) and the screens for parents.
#   bash scripts/make-pictures.sh [BUILD_DIR]   (default build/release, built first)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
[ $# -ge 1 ] || { cmake --preset release >/dev/null && cmake --build --preset release; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Touches with pauses between them, a long quiet for the fidgets, then a loud tone to repeat.
cat > "$work/script.txt" <<'SCRIPT'
5 touch head
9 touch toe
13 touch hand
18 touch torso
23 touch head
27 touch toe
31 touch toe
35 touch torso
39 touch head
43 touch toe
47 touch torso
51 touch torso
SCRIPT
python3 - "$work/room.wav" <<'PY'
import math, struct, sys, wave
rate = 11025
samples = [0.0] * (rate * 120)
for i in range(rate * 3 // 2):
    samples[rate * 115 + i] = 0.6 * math.sin(2 * math.pi * 440 * i / rate)
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes(b"".join(struct.pack("<h", int(s * 32767)) for s in samples))
PY
run=("$build/tuvik" --headless --seconds 120 --mic "$work/room.wav" --script "$work/script.txt"
     --data-dir "$work/data" --size 360x640 --start main)

# The first entry of each state of the base layer, and of the blink, with how far in to draw it.
# The variants are the character's own choice: runs with other seeds draw those the first lacked.
declare -A offset=([Welcome]=1.4 [Idle]=0.5 [Blink]=0.08 [HeadPlay0]=0.6 [HeadPlay1]=0.6 [ToePlay0]=0.6
                   [ToePlay1]=0.6 [ToePlay2]=0.6 [HandPlay]=1.2 [TorsoPlay0]=0.6 [TorsoPlay1]=0.6
                   [Inactivity0]=0.9 [Inactivity1]=0.9 [Inactivity2]=0.9 [Listen]=0.4 [Repeat]=0.5)
declare -A seen=()
mkdir -p docs/pictures
for seed in 5489 1 2 3 4 5 6 7 8; do
    [ ${#seen[@]} -lt ${#offset[@]} ] || break
    "${run[@]}" --seed "$seed" --events "$work/events.jsonl"
    shots=()
    while IFS=' ' read -r time name; do
        [ -n "${offset[$name]:-}" ] && [ -z "${seen[$name]:-}" ] || continue
        seen[$name]=1
        at=$(awk -v t="$time" -v o="${offset[$name]}" 'BEGIN { printf "%.2f", t + o }')
        shots+=(--screenshot "$at:docs/pictures/$(echo "$name" | tr '[:upper:]' '[:lower:]').png")
    done < <(grep '"event":"state"' "$work/events.jsonl" |
             sed -E 's/.*"time":([0-9.]+).*"name":"([A-Za-z0-9]+)".*/\1 \2/')
    [ ${#shots[@]} -eq 0 ] || "${run[@]}" --seed "$seed" "${shots[@]}"
done
echo "${#seen[@]} of ${#offset[@]} states drawn into docs/pictures/"

# Each play mode once he holds its instrument or its panel is in; the keyboard pressed by a finger
# and by a song, the cards turned over, the gate open.
cat > "$work/modes.txt" <<'SCRIPT'
2 mode instruments
4.3 press Key2
4.5 release
5 mode trumpet
7.4 song 0
9 mode cymbals
11.5 press Pad1
13 mode guitar
17 mode drum
21 mode animals
28 mode dances
28.5 dance 1
31 gate
SCRIPT
"$build/tuvik" --headless --seconds 32.5 --script "$work/modes.txt" --data-dir "$work/data" --size 360x640 \
    --start main --ads none --no-microphone --screenshot 4.4:docs/pictures/mode-piano.png --screenshot 8.5:docs/pictures/mode-trumpet.png \
    --screenshot 11.56:docs/pictures/mode-cymbals.png --screenshot 16.5:docs/pictures/mode-guitar.png \
    --screenshot 20.5:docs/pictures/mode-drum.png --screenshot 27.5:docs/pictures/mode-animals.png \
    --screenshot 30.5:docs/pictures/mode-dances.png --screenshot 32:docs/pictures/mode-gate.png
echo "8 play modes drawn into docs/pictures/mode-*.png"

# From a fresh start: the logo, Tuvik's balloon, and the dialog its button opens.
printf '3.5 balloon\n5 permission allow\n' > "$work/startup.txt"
"$build/tuvik" --headless --seconds 5.5 --script "$work/startup.txt" --data-dir "$work/fresh" --size 360x640 \
    --permission dialog --ads none --no-microphone --screenshot 1.2:docs/pictures/startup-logo.png \
    --screenshot 3.4:docs/pictures/startup-balloon.png --screenshot 4.5:docs/pictures/startup-dialog.png
# The information screen, and the market screen behind the gate.
printf '3 info\n5 back\n6 gate\n7 market\n' > "$work/screens.txt"
"$build/tuvik" --headless --seconds 8 --script "$work/screens.txt" --data-dir "$work/data" --size 360x640 \
    --start main --ads none --no-microphone --screenshot 4:docs/pictures/screen-info.png \
    --screenshot 7.5:docs/pictures/screen-market.png
echo "the start-up and the screens for parents drawn into docs/pictures/"
