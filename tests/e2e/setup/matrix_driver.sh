#!/bin/sh
# Runs inside the terminal under test, in the case's directory, in one of two
# roles (the first argument):
#
#   reference   draws what the terminal should show: a blank screen, marked
#               cells to find the cell grid in a screenshot, and setup's menu
#               as the model has it, its blinking cells blank and shown
#   setup       prints a few lines as a shell would, records the terminal's
#               state, runs setup, then records the state again
#
# At each step it leaves the file .at-STEP and waits on the FIFO .go until
# the test has taken its screenshot.
# Arguments after the role: python, inside_terminal.py, setup.
role=$1 python=$2 inside=$3 setup=$4

# Writes a file the test waits for whole: a reader never sees it empty.
put() {
  printf '%s\n' "$2" > "$1.new" && mv "$1.new" "$1"
}

step() {
  : > ".at-$1"
  read -r _ < .go
}

if [ "$role" = reference ]; then
  "$python" "$inside" size .size
  "$python" "$inside" mark
  step blank
  "$python" "$inside" mark 0,0 1,1
  step marked
  "$python" "$inside" render .menu off
  step menu-off
  "$python" "$inside" render .menu on
  step menu-on
  exit 0
fi

printf 'A line the shell printed before setup\n'
printf 'and another one\n'
printf 'and the last\n'
"$python" "$inside" size .size
"$python" "$inside" state .state-before
step before
sh -c 'echo $$ > .setup-pid.new && mv .setup-pid.new .setup-pid && exec "$0"' "$setup"
put .exit-code $?
"$python" "$inside" state .state-after
step after
