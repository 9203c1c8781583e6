#!/usr/bin/env bash
# Writes the fuzz targets' seed corpora, fuzz/corpus/<target>/, afresh: saved games as the app
# writes them (Base64 of compact UTF-8 JSON, one line, no newline), small WAV files of every
# format the reader takes and animator controllers, with a few near misses among them, so the
# fuzzers start past the first checks. The output is checked in; run this again after changing it.
set -euo pipefail
cd "$(dirname "$0")/.."
out=fuzz/corpus

# The byte $1 mod 256, and a little-endian integer $1 of $2 bytes.
byte() { printf '%b' "\\x$(printf %02x $(($1 & 255)))"; }
le() {
  local i
  for ((i = 0; i < $2; i++)); do byte $(($1 >> (8 * i))); done
}

# $1 bytes of a fixed sawtooth, so samples are neither silent nor random: whole periods of 256
# bytes, then the start of one.
period=$(mktemp)
trap 'rm -f "$period"' EXIT
for ((i = 0; i < 256; i++)); do byte $((i * 37 + 11)); done >"$period"
samples() {
  local i
  for ((i = 0; i < $1 / 256; i++)); do cat "$period"; done
  head -c $(($1 % 256)) "$period"
}

# wav FILE FRAMES TAG CHANNELS RATE BITS [MODE]: a RIFF/WAVE file of FRAMES frames.
#   TAG 1 (PCM), 3 (float) or 65534 (extensible, PCM sub-format; float with MODE "float").
#   MODE "writer": fmt of 18 bytes and a fact chunk, as the app's WAV writer lays out a file;
#   "chunks": odd-sized chunks the reader skips, before and after fmt; "short": the data chunk
#   claims more than the file holds, like a recording cut off mid-write.
wav() {
  local file=$1 frames=$2 tag=$3 channels=$4 rate=$5 bits=$6 mode=${7:-}
  local align=$((channels * bits / 8)) fmtsize=16 extra=0 claim
  local data=$((frames * align))
  [ "$mode" = writer ] && fmtsize=18 && extra=12      # + fact chunk
  [ "$tag" = 65534 ] && fmtsize=40
  [ "$mode" = chunks ] && extra=$((8 + 3 + 1 + 8 + 5 + 1))
  claim=$data
  [ "$mode" = short ] && claim=$((data + 2000))
  {
    printf RIFF; le $((4 + 8 + fmtsize + extra + 8 + data)) 4; printf WAVE
    [ "$mode" = chunks ] && { printf LIST; le 3 4; printf 'abc\0'; }
    printf 'fmt '; le $fmtsize 4
    le "$tag" 2; le "$channels" 2; le "$rate" 4; le $((rate * align)) 4; le $align 2; le "$bits" 2
    [ "$fmtsize" = 18 ] && le 0 2
    if [ "$tag" = 65534 ]; then
      local valid=$bits subtag=1
      [ "$bits" = 32 ] && [ "$mode" != float ] && valid=24  # 24 bits in 32-bit containers
      [ "$mode" = float ] && subtag=3
      le 22 2; le "$valid" 2; le $(((1 << channels) - 1)) 4; le $subtag 2
      printf '\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71'
    fi
    [ "$mode" = writer ] && { printf fact; le 4 4; le "$frames" 4; }
    [ "$mode" = chunks ] && { printf 'junk'; le 5 4; printf 'xxxxx\0'; }
    printf data; le $claim 4
    samples $data
  } >"$file"
}

# wav_set DIR SCALE: one file of each format; SCALE 0 gives 8 frames each, else rate/SCALE frames
# (long enough for the room to span engine frames).
wav_set() {
  local dir=$1 scale=$2
  frames() { if [ "$scale" = 0 ]; then echo 8; else echo $(($1 / scale)); fi; }
  wav "$dir/pcm8-mono-8000.wav" "$(frames 8000)" 1 1 8000 8
  wav "$dir/pcm16-mono-11025.wav" "$(frames 11025)" 1 1 11025 16
  wav "$dir/pcm16-stereo-44100-chunks.wav" "$(frames 44100)" 1 2 44100 16 chunks
  wav "$dir/pcm24-mono-48000.wav" "$(frames 48000)" 1 1 48000 24
  wav "$dir/pcm32-stereo-22050.wav" "$(frames 22050)" 1 2 22050 32
  wav "$dir/float32-stereo-44100-writer.wav" "$(frames 44100)" 3 2 44100 32 writer
  wav "$dir/extensible-24in32-stereo-16000.wav" "$(frames 16000)" 65534 2 16000 32
  wav "$dir/extensible-float-6ch-8000.wav" "$(frames 8000)" 65534 6 8000 32 float
  wav "$dir/pcm16-mono-22050-short.wav" "$(frames 22050)" 1 1 22050 16 short
}

# One JSON text per line: the saved game as the app writes it, then what a hand-edited or damaged
# file may hold. The JSON target's record also has "count", "volume" and "name" fields.
saved_games() {
  cat <<'EOF'
{"m_IsMicrophoneShow":false}
{"m_IsMicrophoneShow":true}
{}
{"m_IsMicrophoneShow":1}
{"m_IsMicrophoneShow":true,"count":-2147483648,"volume":0.1,"name":"Tuvik \u00e9\ud83d\ude00"}
{"count":2147483648,"volume":1e39,"name":null,"extra":[1,2.5,"x",{"a":-0.0}]}
[{"m_IsMicrophoneShow":true}]
{"m_IsMicrophoneShow":tru
EOF
}

# One animator controller per line: small ones that load (every parameter type, condition mode and
# behaviour), then near misses the loader must refuse.
controllers() {
  cat <<'EOF'
{"layers":[{"name":"Base","defaultState":"Idle","states":[{"name":"Idle","clip":"idle","length":1,"loop":true}]}]}
{"parameters":[{"name":"Go","type":"trigger"},{"name":"HeadPlay","type":"int","default":0}],"layers":[{"name":"Base","defaultState":"Idle","states":[{"name":"Idle","clip":"idle","length":2,"loop":true,"behaviours":[{"type":"AnimatorEndEvent"}],"transitions":[{"to":"Head","conditions":[{"parameter":"Go","mode":"If"}],"duration":0.25}]},{"name":"Head","clip":"head","length":0.4,"behaviours":[{"type":"IntParameterRandomSetter","settings":{"IntParameterName":"HeadPlay","StateCount":3}}],"transitions":[{"to":"Idle","exitTime":1}]}]}]}
{"parameters":[{"name":"Listen","type":"bool","default":true},{"name":"Energy","type":"float","default":0.5},{"name":"N","type":"int"}],"layers":[{"name":"Body","defaultState":"Stand","states":[{"name":"Stand","clip":"stand","length":1,"speed":2,"transitions":[{"to":"Sway","exitTime":0.5,"conditions":[{"parameter":"Energy","mode":"Greater","threshold":0.75},{"parameter":"Listen","mode":"IfNot"},{"parameter":"N","mode":"NotEqual","threshold":2}]}]},{"name":"Sway","clip":"sway","length":1.5,"transitions":[{"to":"Stand","conditions":[{"parameter":"Energy","mode":"Less","threshold":0.25},{"parameter":"N","mode":"Equals","threshold":-1}]}]}],"anyState":[{"to":"Stand","conditions":[{"parameter":"Listen","mode":"If"}]}]},{"name":"Hands","defaultState":"Hold","states":[{"name":"Hold","clip":"hold","length":1,"behaviours":[{"type":"InstrumentAnimationEvent","settings":{"AnimationClip":"Play"}}]}]}]}
{"layers":[{"name":"Base","defaultState":"Idle","states":[{"name":"Idle","clip":"idle","length":0}]}]}
{"layers":[{"name":"Base","defaultState":"Idle","states":[{"name":"Idle","clip":"idle","length":1,"transitions":[{"to":"Idle"}]}]}]}
{"parameters":[{"name":"Go","type":"trigger","default":true}],"layers":[]}
{"layers":[{"name":"Base","defaultState":"Idle","states":[{"name":"Idle","clip":"idle","length":1,"behaviours":[{"type":"IntParameterRandomSetter","settings":{"StateCount":"3"}}]}]}]}
{"layers":[{"name":"Base","defaultState":"Idle","states":[{"name":"Idle","clip":"idle","length":1e39
EOF
}

rm -rf "$out"
mkdir -p "$out"/{SaveGameJsonFuzz,SaveGameLoadFuzz,WavReaderFuzz,WavStreamFuzz,RoomCaptureFuzz,AnimatorControllerFuzz,TranslationTableFuzz,SoundTablesFuzz}

n=0
while IFS= read -r json; do
  n=$((n + 1))
  printf %s "$json" >"$out/AnimatorControllerFuzz/controller-$n.json"
done < <(controllers)

n=0
while IFS= read -r json; do
  n=$((n + 1))
  printf %s "$json" >"$out/SaveGameJsonFuzz/game-$n.json"
  printf %s "$json" | base64 -w0 >"$out/SaveGameLoadFuzz/game-$n.dat"
done < <(saved_games)
# Only the Base64 layer wrong: an editor's line breaks (skipped), a cut-off text, a stray
# character; and valid Base64 of text that is not UTF-8.
game=$(printf %s '{"m_IsMicrophoneShow":true}' | base64 -w0)
printf '%s\r\n' "${game:0:16}" "${game:16}" >"$out/SaveGameLoadFuzz/line-breaks.dat"
printf %s "${game:0:$((${#game} - 1))}" >"$out/SaveGameLoadFuzz/truncated.dat"
printf %s "${game:0:8}.${game:9}" >"$out/SaveGameLoadFuzz/stray-character.dat"
printf '{"name":"\xff\xfe"}' | base64 -w0 >"$out/SaveGameLoadFuzz/not-utf8.dat"

wav_set "$out/WavReaderFuzz" 0
wav_set "$out/WavStreamFuzz" 0
wav_set "$out/RoomCaptureFuzz" 20

# Translation tables (one with a null text, one whose language list is empty) and sound tables.
printf %s '{"nextStringId":3,"OriginalText":{"languageId":"en","translations":[{"grougId":"menu","stringId":"hello","translation":"Hello"}]},"Languages":[{"languageId":"es","translations":[{"grougId":"menu","stringId":"hello","translation":"Hola"},{"grougId":"menu","stringId":"bye","translation":null}]}]}' >"$out/TranslationTableFuzz/table.json"
printf %s '{"Languages":[]}' >"$out/TranslationTableFuzz/empty-list.json"
printf %s '{"sounds":[{"name":"laugh","audio":"fx/laugh"},{"name":"gap"}]}' >"$out/SoundTablesFuzz/sounds.json"
printf %s '{"useLanguage":"","voicesCollection":[{"languageId":"en","narrations":[{"stringId":"hello","voice":"en/hello"}]}]}' >"$out/SoundTablesFuzz/voices.json"
