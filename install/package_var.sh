#!/usr/bin/env bash
# Prints the value of one of debian/rules' make variables, so that the tests read the package's
# lists (LEXARO_TRAIN_PACKAGES, LEXARO_DATA_PACKAGES, LEXARO_BUILT_USING) where the build does.
#
#   install/package_var.sh NAME
set -euo pipefail
if [ $# -ne 1 ] || ! [[ $1 =~ ^[A-Z_]+$ ]]; then echo "usage: $0 VARIABLE-NAME" >&2; exit 2; fi
cd "$(dirname "$0")/.."
printf "lexaro-print-variable:\n\t@echo '\$(%s)'\n" "$1" |
  make -s --no-print-directory -f debian/rules -f - lexaro-print-variable
