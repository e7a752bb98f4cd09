#!/bin/sh
# Synthesises the sample sounds and builds the project and banks from them:
# make.sh BANKMAKER OUTDIR
set -e
tool=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
for kind in click shot music; do "$tool" synth "$kind" "$out/$kind.wav"; done
cp "$here/sounds.list" "$out/sounds.list"
"$tool" build "$out/sounds.list" "$out"
for f in tolvane.fev DoNotCompress.fsb Weapons.fsb; do test -s "$out/$f"; done
