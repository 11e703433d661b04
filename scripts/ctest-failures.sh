#!/usr/bin/env bash
# Prints, for each test of the last CTest run in build folder $1 that failed, the lines
# that say why: GoogleTest's failure lines, a failed assertion or abort, and for a
# sanitizer's report the first frames in our code; a few lines per test.
# The test script prints this after a failed stage, so the end of a CI log names the cause.
set -uo pipefail
dir=${1:?build folder}
failed="$dir/Testing/Temporary/LastTestsFailed.log"
log="$dir/Testing/Temporary/LastTest.log"
[ -f "$failed" ] && [ -f "$log" ] || exit 0
names=$(cut -d: -f2- "$failed")
[ -n "$names" ] || exit 0
echo "== why the failed tests failed"
awk -v names="$names" '
    BEGIN { n = split(names, list, "\n"); for (i = 1; i <= n; ++i) want[list[i]] = 1 }
    /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); on = (name in want); left = 0; shown = 0; trailer = 0; next }
    !on { next }
    /^<end of output>$/ { trailer = 1; next }
    trailer && /^Test (time|Passed|Failed\.)/ { next }
    trailer && /^Test / { print name ": " $0; next }
    trailer && /" end time: / { on = 0; trailer = 0; next }
    trailer { next }
    shown >= 8 { next }
    left > 0 { print "   " substr($0, 1, 200); --left; ++shown; next }
    /: Failure$/ { print name ": " substr($0, 1, 200); left = 3; ++shown; next }
    /^WARNING: [A-Za-z]+Sanitizer/ || /^==[0-9]+==ERROR: [A-Za-z]+Sanitizer/ { print name ": " substr($0, 1, 200); frames = 3; ++shown; next }
    /^(Direct|Indirect) leak of / { print "   " substr($0, 1, 200); frames = 3; ++shown; next }
    frames > 0 && !/libsanitizer/ && /[ \/](src|tests)\// { sub(/^ +/, ""); sub(/ [(][^()]*[+]0x[0-9a-f]+[)]$/, ""); print "   " substr($0, 1, 200); --frames; ++shown; next }
    /^SUMMARY: [A-Za-z]+Sanitizer/ { frames = 0; next }
    /Assertion .* failed|^terminate called|^Aborted|^Segmentation fault/ { print name ": " substr($0, 1, 200); ++shown; next }
' "$log"
