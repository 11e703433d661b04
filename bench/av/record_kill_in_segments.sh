#!/usr/bin/env bash
# A recording in files of 10 s killed 20 times beside three busy processes on each core the
# test runs on (the test starts the stress-ng load itself, on its own affinity): every file
# of every round must play and none be empty, and each round lose at most 1.2 s. Prints the
# test's round lines and its verdict.
#
#   bash bench/av/record_kill_in_segments.sh
#   TEST_CPUS=8-14 BUILD=build/default bash bench/av/record_kill_in_segments.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

TEST_CPUS=${TEST_CPUS:-10-14}
BUILD=${BUILD:-build/default}
case $BUILD in /*) ;; *) BUILD="$PWD/$BUILD" ;; esac
TEST_BIN="$BUILD/tests/app/view_model/output/test_output_program"

for tool in stress-ng taskset xvfb-run ffmpeg ffprobe; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 2; }
done
[ -x "$TEST_BIN" ] || cmake --build "$BUILD" --target test_output_program vantrel_studio -j "${JOBS:-6}"

echo "test: OutputProgram.RecordingKilledUnderLoadInSegmentsKeepsAllButItsLastSecond on CPUs $TEST_CPUS"
status=0
taskset -c "$TEST_CPUS" xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$TEST_BIN" \
  --gtest_filter='OutputProgram.RecordingKilledUnderLoadInSegmentsKeepsAllButItsLastSecond' || status=$?
if [ "$status" -eq 0 ]; then echo "VERDICT: PASS"; else echo "VERDICT: FAIL"; fi
exit "$status"
