#!/bin/bash
# Kills a process in the middle of saving, at random moments, RUNS times for a configuration
# file and RUNS times for the settings profile, and checks after every kill that the file is
# byte for byte the complete old or the complete new content. Temporary files that a killed
# save leaves beside the target are counted and removed between runs.
#
#   kill_saves.sh SAVE-LOOP RUNS
# Exit 0 when no file was ever damaged; it prints the counts either way.
set -u
loop=$1
runs=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME"
profile="$XDG_CONFIG_HOME/TORVEN/KORVA.conf"

# The two contents of each file, made by a save that runs to its end.
"$loop" config "$work/a.cfg" a && "$loop" config "$work/b.cfg" b || exit 1
"$loop" settings a && cp "$profile" "$work/a.conf" || exit 1
"$loop" settings b && cp "$profile" "$work/b.conf" || exit 1
cmp -s "$work/a.cfg" "$work/b.cfg" && { echo "the two configuration contents are the same"; exit 1; }

damaged=0
leftovers=0
# kind, target file, its two references
check() {
    local target=$1 first=$2 second=$3
    if ! cmp -s "$target" "$first" && ! cmp -s "$target" "$second"; then
        damaged=$((damaged + 1))
        echo "damaged after a kill: $target ($(stat -c %s "$target" 2>/dev/null || echo missing) bytes)"
        cp "$first" "$target"
    fi
    local extra
    # The profile's lock file is meant to stay.
    extra=$(find "$(dirname "$target")" -maxdepth 1 -name "$(basename "$target")*" ! -name "$(basename "$target")" ! -name "*.lock" | wc -l)
    leftovers=$((leftovers + extra))
    find "$(dirname "$target")" -maxdepth 1 -name "$(basename "$target")*" ! -name "$(basename "$target")" ! -name "*.lock" -delete
}

run_killed() {
    "$@" &
    local pid=$!
    # Anywhere from the process's start-up to a few dozen saves into it.
    sleep "0.$(printf '%03d' $((RANDOM % 250)))"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

cp "$work/a.cfg" "$work/target.cfg"
for _ in $(seq "$runs"); do
    run_killed "$loop" config "$work/target.cfg"
    check "$work/target.cfg" "$work/a.cfg" "$work/b.cfg"
done
for _ in $(seq "$runs"); do
    run_killed "$loop" settings
    check "$profile" "$work/a.conf" "$work/b.conf"
done
echo "kill during saves: $runs configuration saves and $runs settings saves killed, $damaged damaged files, $leftovers temporary files left behind"
[ "$damaged" = 0 ]
