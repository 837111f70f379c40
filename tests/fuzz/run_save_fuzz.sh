#!/bin/sh
# Builds the fuzz preset and fuzzes the save loader for a few seconds, as CI's smoke run.
# Usage: tests/fuzz/run_save_fuzz.sh [seconds]   (default 5; extra runs grow build-fuzz's corpus)
exec "$(dirname "$0")/run_fuzz.sh" save "${1:-5}"
