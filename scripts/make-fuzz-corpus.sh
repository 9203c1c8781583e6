#!/usr/bin/env bash
# Writes the fuzz targets' seed corpora, fuzz/corpus/<target>/, afresh: saved games as the app
# writes them (Base64 of compact UTF-8 JSON, one line, no newline), small WAV files of every
# format the reader takes, animator controllers, clip assets and glTF binary models, with a few near misses
# among them, so the fuzzers start past the first checks. The output is checked in; run this again after changing it.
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

# One clip asset per line: sets that load (every path, both interpolations, events at the start,
# between keys and at the end), then near misses the loader must refuse.
clip_assets() {
  cat <<'EOF'
{"clips":[{"name":"pop","channels":[{"target":"Logo","path":"scale","times":[0,0.3,0.5],"values":[0,0,1,1.2,1.2,1,1,1,1]},{"target":"Logo","path":"rotation","interpolation":"step","times":[0,0.3],"values":[0,0,0.0872,0.9962,0,0,0,1]}],"events":[{"time":0,"function":"Start"},{"time":0.3,"function":"Chime"},{"time":0.5,"function":"Done"}]}]}
{"clips":[{"name":"a","channels":[{"target":"T","path":"translation","times":[0,1],"values":[0,0,0,1,2,3]}]},{"name":"b","channels":[{"target":"M","path":"weights","times":[0,0.01],"values":[0,1,1,0]}],"events":[{"time":0.01,"function":"End"},{"time":0.01,"function":"End"}]}]}
{"clips":[{"name":"a","channels":[{"target":"T","path":"scale","times":[0,1,1],"values":[1,1,1,1,1,1,1,1,1]}]}]}
{"clips":[{"name":"a","channels":[{"target":"T","path":"rotation","times":[0],"values":[0,0,0,0]}],"events":[{"time":2,"function":"F"}]}]}
{"clips":[{"name":"a","channels":[{"target":"T","path":"scale","times":[0],"values":[1,1,1e39]}]}]}
{"clips":[{"name":"a","channels":[]
EOF
}

# glb FILE JSON WORD...: a glTF binary file of the JSON text (padded with spaces) and a binary
# chunk of the 32-bit little-endian WORDs (none: no binary chunk).
glb() {
  local file=$1 json=$2
  shift 2
  while ((${#json} % 4)); do json+=' '; done
  local bin=$(($# * 4)) total=$((12 + 8 + ${#json}))
  ((bin)) && total=$((total + 8 + bin))
  {
    printf glTF; le 2 4; le $total 4; le ${#json} 4; printf JSON; printf %s "$json"
    if ((bin)); then
      le $bin 4; printf 'BIN\0'
      for word in "$@"; do le "$word" 4; done
    fi
  } >"$file"
}

# Floats as words.
one=0x3f800000 half=0x3f000000 two=0x40000000 root_half=0x3f3504f3

# A triangle moving up over a second: positions, 16-bit indices, key times, translations.
triangle_json='{"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"name":"Tri","mesh":0,"translation":[0,1,0]}],"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1,"material":0}]}],"materials":[{"name":"Red","pbrMetallicRoughness":{"baseColorFactor":[1,0,0,1]}}],"buffers":[{"byteLength":76}],"bufferViews":[{"buffer":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":6},{"buffer":0,"byteOffset":44,"byteLength":8},{"buffer":0,"byteOffset":52,"byteLength":24}],"accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"},{"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"},{"bufferView":2,"componentType":5126,"count":2,"type":"SCALAR"},{"bufferView":3,"componentType":5126,"count":2,"type":"VEC3"}],"animations":[{"name":"idle","samplers":[{"input":2,"output":3}],"channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}]}]}'
triangle_bin=(0 0 0 $one 0 0 0 $one 0  0x00010000 2  0 $one  0 0 0 0 $one 0)

# Hips and Head skinning a triangle with one blend shape "open" and a 2x1 PNG base map; "talk"
# steps the shape and turns the head.
skinned_json='{"asset":{"version":"2.0"},"nodes":[{"name":"Hips","translation":[0,1,0],"children":[1]},{"name":"Head","translation":[0,1,0]},{"name":"Body","mesh":0,"skin":0}],"meshes":[{"name":"Body","primitives":[{"attributes":{"POSITION":0,"JOINTS_0":1,"WEIGHTS_0":2},"targets":[{"POSITION":3}],"material":0}],"weights":[0],"extras":{"targetNames":["open"]}}],"skins":[{"joints":[0,1]}],"materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],"textures":[{"source":0}],"images":[{"bufferView":7,"mimeType":"image/png"}],"buffers":[{"byteLength":252}],"bufferViews":[{"buffer":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":12},{"buffer":0,"byteOffset":48,"byteLength":48},{"buffer":0,"byteOffset":96,"byteLength":36},{"buffer":0,"byteOffset":132,"byteLength":8},{"buffer":0,"byteOffset":140,"byteLength":8},{"buffer":0,"byteOffset":148,"byteLength":32},{"buffer":0,"byteOffset":180,"byteLength":71}],"accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"},{"bufferView":1,"componentType":5121,"count":3,"type":"VEC4"},{"bufferView":2,"componentType":5126,"count":3,"type":"VEC4"},{"bufferView":3,"componentType":5126,"count":3,"type":"VEC3"},{"bufferView":4,"componentType":5126,"count":2,"type":"SCALAR"},{"bufferView":5,"componentType":5126,"count":2,"type":"SCALAR"},{"bufferView":6,"componentType":5126,"count":2,"type":"VEC4"}],"animations":[{"name":"talk","samplers":[{"input":4,"output":5,"interpolation":"STEP"},{"input":4,"output":6}],"channels":[{"sampler":0,"target":{"node":2,"path":"weights"}},{"sampler":1,"target":{"node":1,"path":"rotation"}}]}]}'
skinned_bin=(0 $one 0 $one $one 0 0 $two 0  0 0 1  $one 0 0 0 $one 0 0 0 $one 0 0 0  0 0 $one 0 0 $one 0 0 $one
  0 $half  0 $one  0 0 0 $one 0 0 $root_half $root_half
  0x474e5089 0x0a1a0a0d 0x0d000000 0x52444849 0x02000000 0x01000000 0x00000608 0x7f22f400 0x0000008a 0x4144490e
  0x63da7854 0x00c0cff8 0x0f000d42 0x6a7e037a 0x00e13181 0x49000000 0xae444e45 0x00826042)

rm -rf "$out"
mkdir -p "$out"/{SaveGameJsonFuzz,SaveGameLoadFuzz,WavReaderFuzz,WavStreamFuzz,RoomCaptureFuzz,AnimatorControllerFuzz,AnimationClipFuzz,TranslationTableFuzz,SoundTablesFuzz,GltfModelFuzz,SongDataFuzz}

n=0
while IFS= read -r json; do
  n=$((n + 1))
  printf %s "$json" >"$out/AnimatorControllerFuzz/controller-$n.json"
done < <(controllers)

n=0
while IFS= read -r json; do
  n=$((n + 1))
  printf %s "$json" >"$out/AnimationClipFuzz/clips-$n.json"
done < <(clip_assets)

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

# Songs: one that plays (two commands due together, a release), and a near miss whose times go back.
printf %s '{"KeyCommands":[{"timeStamp":0,"isOn":true,"keyNote":0},{"timeStamp":0,"isOn":true,"keyNote":7},{"timeStamp":30.5,"isOn":false,"keyNote":0}]}' >"$out/SongDataFuzz/song.json"
printf %s '{"KeyCommands":[{"timeStamp":60,"isOn":true,"keyNote":3},{"timeStamp":12,"isOn":false,"keyNote":3}]}' >"$out/SongDataFuzz/backwards.json"

# Models: the triangle, the skinned figure, and near misses (an accessor past its view, an index
# past the vertices, a cubic spline).
glb "$out/GltfModelFuzz/triangle.glb" "$triangle_json" "${triangle_bin[@]}"
glb "$out/GltfModelFuzz/skinned.glb" "$skinned_json" "${skinned_bin[@]}"
glb "$out/GltfModelFuzz/accessor-past-view.glb" "${triangle_json/\"count\":3,\"type\":\"VEC3\"/\"count\":4,\"type\":\"VEC3\"}" "${triangle_bin[@]}"
glb "$out/GltfModelFuzz/index-past-vertices.glb" "$triangle_json" "${triangle_bin[@]:0:9}" 0x00010000 3 "${triangle_bin[@]:11}"
glb "$out/GltfModelFuzz/cubic-spline.glb" "${skinned_json/\"output\":6\}/\"output\":6,\"interpolation\":\"CUBICSPLINE\"\}}" "${skinned_bin[@]}"
