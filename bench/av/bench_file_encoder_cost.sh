#!/usr/bin/env bash
# Size and PSNR of the file encoder's x264 settings on the same pictures: 15 s of the
# simulated camera as the program recorded them, encoded again by ffmpeg/libx264 at the
# program's crf (16, maxrate 200 Mbit/s, bufsize 400 Mbit, as its default quality), with
#   preset    "faster" with x264's own threads and lookahead (the 1080-line row of the
#             file preset table);
#   no-hold   the same preset with 8 slice threads, no lookahead and no macroblock tree
#             (what the program runs for files: x264 holds no picture back);
#   veryfast  "veryfast" with the no-hold options (what the program ran before).
# PSNR is against the decoded source; size is the file's.
#
#   bash bench/av/bench_file_encoder_cost.sh [RECORDING]
# Without RECORDING, bench_long_record.sh makes one (RECORD_S=20).
set -euo pipefail
cd "$(dirname "$0")/../.."
for tool in ffmpeg ffprobe; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 2; }
done

work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
src=${1:-}
if [ -z "$src" ]; then
  RECORD_S=20 KEEP_WORK=1 bash bench/av/bench_long_record.sh >"$work/record.log" 2>&1 || true
  folder=$(sed -n 's/^work folder: //p' "$work/record.log")
  src=$(find "$folder/program/rec" -type f -name '*.mp4' | head -n 1)
  [ -n "$src" ] || { echo "no recording made" >&2; cat "$work/record.log" >&2; exit 1; }
  cp "$src" "$work/source.mp4"
  rm -rf "$folder"
  src="$work/source.mp4"
fi
size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=s=x:p=0 "$src")
# 450 pictures from 1 s in, as raw frames: every encode and every PSNR sees the same ones.
ffmpeg -nostdin -v error -y -ss 1 -i "$src" -frames:v 450 -an -pix_fmt yuv420p -f rawvideo "$work/source.yuv"
raw=(-f rawvideo -pix_fmt yuv420p -s "$size" -r 30 -i "$work/source.yuv")
echo "source: $src, $size, 450 pictures (15 s at 30 fps) from 1 s in"

common=(-profile:v high -coder 1 -g 30 -bf 0 -crf 16 -maxrate 200000000 -bufsize 400000000)
nohold=(-x264-params rc-lookahead=0:sync-lookahead=0 -mbtree 0 -threads 8 -thread_type slice)
printf '%-10s %12s %10s\n' settings bytes "PSNR dB"
for name in preset no-hold veryfast; do
  case $name in
    preset) opts=(-preset faster "${common[@]}") ;;
    no-hold) opts=(-preset faster "${common[@]}" "${nohold[@]}") ;;
    veryfast) opts=(-preset veryfast "${common[@]}" "${nohold[@]}") ;;
  esac
  out="$work/$name.mp4"
  ffmpeg -nostdin -v error -y "${raw[@]}" -c:v libx264 "${opts[@]}" "$out"
  psnr=$(ffmpeg -nostdin -v info -i "$out" "${raw[@]}" -lavfi "[0:v][1:v]psnr" -f null - 2>&1 |
    sed -n 's/.*PSNR y:.* average:\([0-9.inf]*\).*/\1/p' | tail -n 1)
  printf '%-10s %12d %10s\n' "$name" "$(stat -c %s "$out")" "$psnr"
done
