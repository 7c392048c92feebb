#!/bin/sh
# Starts Lexaro from its program folder, <prefix>/lib/lexaro, found from where this command
# lies (through any symbolic links), so that the installation can be moved as a whole. The
# path is made canonical: the program keeps its own path in 79 characters.
here=$(dirname -- "$(readlink -f -- "$0")")
program=$(readlink -m -- "$here/../lib/lexaro/LEXARO.EXE")
if [ ! -x "$program" ]; then
    echo "lexaro: $program is missing" >&2
    exit 127
fi
exec "$program" "$@"
