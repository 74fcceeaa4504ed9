#!/bin/sh
# Writes the help text Octave shows for a help file of comments (its first
# comment block, each line without its leading '%'s) as a C++ string
# literal, for an Octave-native module's doc string.
# Usage: help_string.sh HELP_FILE OUT_FILE
set -eu
awk 'BEGIN { printf "R\"snp_help(" }
     NR == 1 && !/^%/ { exit }
     /^%/ { sub(/^%+/, ""); print; next }
     { exit }
     END { print ")snp_help\"" }' "$1" > "$2.tmp"
mv -f "$2.tmp" "$2"
