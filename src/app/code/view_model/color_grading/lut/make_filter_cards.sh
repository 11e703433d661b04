#!/bin/sh
# Makes the six filter-card pictures: one test picture of our own (hue sweep across,
# brightness down, a grey strip at the bottom) put through each look by FFmpeg's lut3d.
# Run once after changing a look; the pictures are kept in the tree.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../../../../res/data/image/picture/filter"
tmp=$(mktemp -d /tmp/filter-cards.XXXX)
trap 'rm -rf "$tmp"' EXIT
python3 "$here/make_cube_looks.py" "$tmp"
mkdir -p "$out"
# Hue sweep in HSV (h = X/W, v = 1 - 0.7 Y/H, s = 0.85) over 120x68, grey ramp below Y 56.
geq="r='if(gte(Y,56),255*X/W,255*(1-0.7*Y/H)*(1-0.85*max(0,min(1,abs(mod(6*X/W+5,6)-3)-1))))':\
g='if(gte(Y,56),255*X/W,255*(1-0.7*Y/H)*(1-0.85*max(0,min(1,abs(mod(6*X/W+3,6)-3)-1))))':\
b='if(gte(Y,56),255*X/W,255*(1-0.7*Y/H)*(1-0.85*max(0,min(1,abs(mod(6*X/W+1,6)-3)-1))))'"
ffmpeg -v error -y -f lavfi -i "color=black:s=120x68,format=rgb24" -frames:v 1 -vf "geq=$geq" "$tmp/base.png"
cp "$tmp/base.png" "$out/Origin.png"
for pair in posi:Posi nega:Nega jfilm:JFilm bleach:BleachBypass mono:MonoBW; do
    ffmpeg -v error -y -i "$tmp/base.png" -vf "lut3d=file=$tmp/${pair%%:*}.cube:interp=trilinear" \
        -frames:v 1 "$out/${pair##*:}.png"
done
