#!/usr/bin/env bash
# Reads every entry of a generated archive of more than 50 MB through the file
# system, with raw zlib (inflate and CRC of the entries' bytes in memory) and
# with Info-ZIP's "unzip -p", and prints the file system's time as a ratio
# to each, measured in the same run.
# A benchmark, not a test.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$top/tools/env.sh"
tolvane_install_packages unzip
# Built only here; the one run is below.
bash "$top/tools/bench.sh" --build-only >/dev/null
out=$(mktemp)
"$top/build/bench/tests/bench/FsArchiveBench" --benchmark_format=console \
  --benchmark_out="$out" --benchmark_out_format=json
python3 - "$out" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
fs, raw, uz = runs["BM_FileSystemReadEveryEntry"], runs["BM_RawZlibEveryEntry"], runs["BM_InfoZipUnzipP"]
ours, floor, theirs = (b["bytes_per_second"] / 1e6 for b in (fs, raw, uz))
print(f"archive: {fs.get('archive_MB', 0):.1f} MB")
print(f"file system: {ours:.0f} MB/s, raw zlib: {floor:.0f} MB/s, unzip -p: {theirs:.0f} MB/s")
print(f"file system time / raw zlib time: {floor / ours:.2f}")
print(f"file system time / unzip -p time: {theirs / ours:.2f}")
PY
rm -f "$out"
