#!/bin/sh
# Stands in for nmcli: records its arguments, prints the fixture, or hangs.
printf '%s\n' "$@" > "$VN_FAKE_NMCLI_ARGS"
if [ -n "$VN_FAKE_NMCLI_HANG" ]; then
    exec sleep 60
fi
cat "$VN_FAKE_NMCLI_OUTPUT"
echo "warning on stderr" >&2
exit "${VN_FAKE_NMCLI_STATUS:-0}"
