#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test suite (under a virtual X
# display when Xvfb is there, so the window test runs too); then builds the
# threaded code's tests with ThreadSanitizer and runs them.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$top/tools/env.sh"
bash "$top/tools/setup.sh"
jobs=$(nproc)
# A new compiler warning fails the build here (and so CI), not in the run command's.
flags=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DTOLVANE_WERROR=ON)
build=$top/build/test
cmake -S "$top" -B "$build" "${flags[@]}" -DTOLVANE_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$jobs"
tsan=$top/build/tsan
cmake -S "$top" -B "$tsan" "${flags[@]}" -DTOLVANE_TSAN=ON >/dev/null
cmake --build "$tsan" -j "$jobs" --target test_tsan

# -noreset: by default the server resets whenever its last client leaves and
# drops a connection made meanwhile, which a window suite starting just as
# another one ends would meet as "no display".
display=()
if command -v xvfb-run >/dev/null; then display=(xvfb-run -a -s "-screen 0 1024x768x24 -noreset"); fi
status=0
(cd "$build" && "${display[@]}" ctest --output-on-failure -j "$jobs" "$@") || status=1
(cd "$tsan" && ctest --output-on-failure -j "$jobs" "$@") || status=1
exit $status
