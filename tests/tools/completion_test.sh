#!/bin/bash
# lxdict's bash completion: the completion function run on lines as bash would give them,
# against the built lxdict and a configuration of the test's own.
#   completion_test.sh LXDICT COMPLETION_FILE WORK_DIR
set -u
lxdict=$1
work=$3
mkdir -p "$work"
cat >"$work/TEST.CFG" <<'CFG'
[Lexaro]
Hizkuntzak=Ingelesa,Gaztelania
[Ingelesa]
1=&Euskaratik,EUI
2=&Ingelesetik,IEU
[Gaztelania]
1=&Euskaratik,EUG
CFG
# shellcheck source=/dev/null
source "$2"
cd "$work" || exit 1

failures=0
# check WANT WORD...: WANT is the sorted completions, each followed by a space; the words are
# the line, the last one being completed.
check() {
    local want=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _lxdict 2>/dev/null
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ')
    if [[ $got != "$want" ]]; then
        echo "FAIL: ${*:2}: got '$got', want '$want'"
        failures=$((failures + 1))
    fi
}

cfg=(--config "$work/TEST.CFG")
check "add build check compile-analyser dump find help info lookup remove " "$lxdict" ""
check "find " "$lxdict" fi
check "Gaztelania Ingelesa " "$lxdict" find "${cfg[@]}" -l ""
check "Gaztelania " "$lxdict" find "${cfg[@]}" --language Ga
check "Euskaratik Ingelesetik " "$lxdict" find "${cfg[@]}" -d ""
check "Ingelesetik " "$lxdict" find "${cfg[@]}" -l ingelesa -d In
# Case-blind, as lxdict matches the names; -d after -l offers only that language's buttons.
check "Gaztelania " "$lxdict" find "${cfg[@]}" -l gaz
check "Euskaratik " "$lxdict" find "${cfg[@]}" -d EUS
check "Euskaratik " "$lxdict" find "${cfg[@]}" -l gaztelania -d ""
check "Euskaratik Ingelesetik " "$lxdict" find "${cfg[@]}" -l Gaztelania -l ingelesa -d ""
check "Euskaratik " "$lxdict" find "${cfg[@]}" -l gaztelania -d e
check "--language --list " "$lxdict" find "${cfg[@]}" --l
check "add build check compile-analyser dump find help info lookup remove " "$lxdict" help ""
# add and remove: their options, and the configuration's languages for --language.
check "--analyser " "$lxdict" add --a
check "--button " "$lxdict" add LEXARO.ADB --b
check "Gaztelania " "$lxdict" add "${cfg[@]}" LEXARO.ADB --language G
check "Ingelesa " "$lxdict" remove "${cfg[@]}" -l i
check "lookup " "$lxdict" help lo
check "" "$lxdict" help lookup ""
check "--json " "$lxdict" find --j
# Long options of every command, help among them, and the values of --name=value.
check "--language --list " "$lxdict" find --l
check "--match --max " "$lxdict" find --ma
check "--near " "$lxdict" find --n
check "fuzzy " "$lxdict" find --match f
check "exact fuzzy prefix " "$lxdict" find --match = ""
check "prefix " "$lxdict" find --match = p
check "digraph " "$lxdict" build --collation = d
check "--dictionary " "$lxdict" find --di
check "--help " "$lxdict" check --he
check "--help " "$lxdict" info --h
check "-h " "$lxdict" dump -h
check "--output " "$lxdict" build --ou
check "Gaztelania " "$lxdict" find --config = "$work/TEST.CFG" -l Ga
check "TEST.CFG " "$lxdict" info -- TE
check "" "$lxdict" find etx
check "digraph simple " "$lxdict" build --collation ""
check "apertium " "$lxdict" build --from a
check "stardict " "$lxdict" build --from s
check "--strict " "$lxdict" build --st
check "--help --version " "$lxdict" -
check "--generator " "$lxdict" build --g
check "TEST.CFG " "$lxdict" build --generator TE
check "--extra --extra-existing --extra-new " "$lxdict" build --ex
check "--order " "$lxdict" build --or
check "TEST.CFG " "$lxdict" build --extra-new TE
check "down,pgdn down,pgup " "$lxdict" lookup --then down,pg
check "-- --analyser --help --json --then " "$lxdict" lookup --
check "--analyser " "$lxdict" lookup --a
check "TEST.CFG " "$lxdict" info TE
if ((failures > 0)); then
    exit 1
fi
echo "all completions as expected"
