# What the delivery checks share; sourced by check-install and check-package.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A command that fails under `set -e` says which one it was; otherwise the check ends silently.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND (status $?)" >&2' ERR

# run_from_root <program> <sample library> <work folder>: starts the program offscreen on a
# copy of the sample library that was installed with it, with settings and a home of its own,
# and checks that the library opened (the timing log's line) and that a picture was written.
run_from_root() {
  local program="$1" sample="$2" work="$3"
  [[ -d "$sample/Zelt/Data" ]] || fail "no sample library at $sample"
  mkdir -p "$work/home" "$work/config"
  cp -R "$sample" "$work/Sample Library"
  local status=0
  env Zelt_ROOT="$work/Sample Library" HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
    QT_QPA_PLATFORM=offscreen timeout 240 "$program" -section dashboard -now 2026-11-20 \
    -perfLog "$work/perf.txt" -snapshot "$work/window.png" -snapshotDelay 2 -snapshotQuit 1 \
    >"$work/program.log" 2>&1 || status=$?
  if ((status != 0)); then
    tail -n 40 "$work/program.log" >&2
    fail "$program ended with status $status"
  fi
  grep -q "library open" "$work/perf.txt" 2>/dev/null || fail "the installed program did not open the sample library"
  python3 - "$work/window.png" <<'PY' || fail "no picture of the window"
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
width, height = struct.unpack(">II", data[16:24])
assert width >= 600 and height >= 400, (width, height)
PY
}
