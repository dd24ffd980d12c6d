#!/bin/bash
# Builds the layer probes: an include of a layer below must compile, one of a layer above must
# fail on exactly that include (gcc and clang word it differently). Usage: probe.sh CMAKE BUILD_DIR
set -u
cmake="$1"
build="$2"
status=0

"$cmake" --build "$build" --target layer_probe_down >/tmp/layer_probe_$$.log 2>&1 || {
  echo "an include of a lower layer failed to build:"; cat /tmp/layer_probe_$$.log; status=1; }

expect_refused() {  # target, header
  if "$cmake" --build "$build" --target "$1" >/tmp/layer_probe_$$.log 2>&1; then
    echo "$1 built although it includes $2 from a layer above"; status=1
  elif ! grep -F "$2" /tmp/layer_probe_$$.log | grep -qE "No such file or directory|file not found"
  then
    echo "$1 failed for another reason than the include of $2:"; cat /tmp/layer_probe_$$.log
    status=1
  else
    echo "$1: refused as it should ($2 not found)"
  fi
}
expect_refused layer_probe_up shell/Settings.h
if [ -n "${3:-}" ]; then expect_refused layer_probe_ui_up shell/ui/MainForm.h; fi
rm -f /tmp/layer_probe_$$.log
exit $status
