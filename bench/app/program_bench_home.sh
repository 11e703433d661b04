# Sourced by the benches that run the program in a network namespace: checks what they
# need and makes the private home. Set OUT before sourcing.

# Installs xvfb-run when missing; exits 2 when one of the programs is missing (with the
# build hint $1) or network namespaces cannot be made.
vn_bench_check() {
  local hint=$1
  shift
  mkdir -p "$OUT"
  command -v xvfb-run >/dev/null || bash scripts/install-deps.sh
  for f in "$@"; do
    [ -x "$f" ] || { echo "missing $f: build $hint first" >&2; exit 2; }
  done
  unshare -n true 2>/dev/null || { echo "network namespaces need root (unshare -n)" >&2; exit 2; }
}

# The private home under $OUT (HOME_DIR), its temporary folder and a scenario without devices
# ($OUT/no-devices.json); vn_bench_enter_home exports them for the program.
vn_bench_make_home() {
  HOME_DIR="$OUT/home"
  mkdir -p "$HOME_DIR/.local/share/VANTREL STUDIO" "$OUT/tmp"
  chmod 700 "$OUT/tmp"
  printf '{ "version": 1, "name": "no-devices", "devices": [] }' >"$OUT/no-devices.json"
}

vn_bench_enter_home() {
  export HOME="$HOME_DIR" TMPDIR="$OUT/tmp" XDG_RUNTIME_DIR="$OUT/tmp" TZ=UTC
  export XDG_CONFIG_HOME="$HOME_DIR/.config" XDG_DATA_HOME="$HOME_DIR/.local/share"
  export XDG_STATE_HOME="$HOME_DIR/.local/state" XDG_CACHE_HOME="$HOME_DIR/.cache"
}
