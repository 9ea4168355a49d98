#!/bin/sh
# Runs a command on a virtual X server of its own. The server picks a free display itself
# (-displayfd), so any number of these run side by side, with each other and with other users'
# servers, where choosing a number first and starting the server after can collide.
# Usage: own-x-server.sh WIDTHxHEIGHTxDEPTH command [arguments...]
set -u
screen=$1
shift
dir=$(mktemp -d) || exit 1
xpid=
cleanup() {
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
mkfifo "$dir/display" || exit 1
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" >"$dir/log" 2>&1 &
xpid=$!
read -r display <"$dir/display"
if [ -z "${display:-}" ]; then
  echo "own-x-server.sh: Xvfb did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
DISPLAY=":$display" "$@"
