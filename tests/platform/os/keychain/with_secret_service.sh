#!/bin/sh
# Runs a test inside a private D-Bus session with an unlocked keyring in a private home.
# VN_SECRET_SERVICE=1 tells the test that a Secret Service answers; without one the
# test runs anyway and its Secret Service cases skip (fail under VN_TEST_STRICT=1 or CI=true).
set -u
home=$(mktemp -d)
mkdir -p "$home/run" && chmod 700 "$home/run"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
if command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null; then
  # A throwaway password: an empty one leaves gnome-keyring without a login keyring.
  dbus-run-session -- sh -c 'printf vn-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 \
    && VN_SECRET_SERVICE=1 && export VN_SECRET_SERVICE; "$@"' sh "$@"
  rc=$?
else
  "$@"
  rc=$?
fi
rm -rf "$home"
exit $rc
