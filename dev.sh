#!/usr/bin/env bash
# Set-up, build, run and test in one place, for a fresh Debian machine and for CI.
#   ./dev.sh run        install what is needed, build, start Lexaro on its dictionaries
#   ./dev.sh test       install what is needed, build, run every test
#   ./dev.sh sanitize   the same tests in the ASan + UBSan build
#   ./dev.sh fuzz [S]   run every fuzz target at once for S seconds (default 60)
#   ./dev.sh fuzz-long H  every fuzz target for H hours on all cores (LEXARO_FUZZ_JOBS=N: N)
#   ./dev.sh fuzz-coverage  line and branch coverage of every fuzz target's corpus and seeds
#   ./dev.sh bench      build and run the benchmarks (look-ups, start-up, whole processes,
#                       analysers, Apertium converter, lxdict on bad input)
#   ./dev.sh lint       clang-format and clang-tidy (.clang-tidy) over every source file
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  clang-format clang-tidy googletest libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  libsdl2-dev libsdl2-ttf-dev libfontconfig-dev fonts-liberation2 libx11-dev libxfixes-dev
  xvfb xauth openbox icewm fluxbox i3-wm metacity mutter xfwm4 dbus-daemon xdotool xclip x11-utils
  imagemagick desktop-file-utils
  lttoolbox lttoolbox-dev apertium-eu-en apertium-eu-es apertium-eng-spa dict-freedict-eng-fra dictzip
  llvm-14 libxml2-dev libhunspell-dev debhelper dpkg-dev lintian appstream debootstrap
  sdcv hyperfine time fontconfig
  python3 hunspell hunspell-eu hunspell-es hunspell-en-us iso-codes
  wamerican wspanish hunspell-tools
  libgtk-3-common libgtk2.0-common libglib2.0-data gnome-desktop3-data gsettings-desktop-schemas
  libgtop2-common vlc-l10n evince-common thunar-data gnome-control-center-data
  gnumeric-common pidgin-data transmission-common menu xdg-user-dirs shared-mime-info
  gedit-common totem-common rhythmbox-data gnome-shell-common gnome-software-common geany-common
  gnome-settings-daemon-common cheese-common
  libgtk-4-common libgtksourceview-4-common libgtksourceview-5-common libgoa-1.0-common
  gvfs-common libgnomekbd-common gnome-session-common gnome-panel-data gnome-menus
  evolution-data-server-common evolution-common at-spi2-common libgdk-pixbuf2.0-common
  libgstreamer1.0-0 libgstreamer-plugins-base1.0-0 libwnck-3-common metacity-common zenity-common
  gcr libhandy-1-0 eog file-roller baobab seahorse gnome-system-monitor packagekit
  mate-desktop-common caja-common pluma-common mate-panel-common mate-control-center-common
  mate-settings-daemon-common engrampa-common eom-common atril-common marco-common
  mate-media-common mate-system-monitor-common mate-menus cinnamon-l10n libxfce4ui-common
  libexo-2-0 libgarcon-common tumbler-common xfdesktop4-data xfce4-power-manager-data
  xfce4-settings xfce4-panel xfce4-terminal mousepad ristretto lxpanel-data libfm-data
  lxsession-data hexchat-common gnucash-common gparted-common synaptic util-linux-locales
  manpages manpages-es
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
}

# Runs every fuzz target at once for $1 seconds with $2 cores in all: the dictionary reader
# gets three quarters of them, the other targets share the rest at a lower priority. Each
# target's corpus grows in build/fuzz/corpus/<target>, its log is build/fuzz/logs/<target>.log,
# and a finding is kept in build/fuzz/findings/ (LEXARO_FUZZ_OUT: another folder holding
# fuzz/fuzz_*). Fails when any target found something.
run_fuzz() {
  local seconds=$1 cores=$2 out=${LEXARO_FUZZ_OUT:-build/fuzz} pids=() names=() status=0
  mkdir -p "$out/logs" "$out/findings"
  # The files that targets write for their readers stay in memory.
  if [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
  for seeds in fuzz/seeds/*/; do
    local name jobs flags=() prio=10
    name=$(basename "$seeds")
    jobs=$(( cores / 16 > 0 ? cores / 16 : 1 ))
    if [ "$name" = reader ]; then
      # Large inputs reach the stream's block cache evictions and files over 128 KB.
      jobs=$(( cores * 3 / 4 > 0 ? cores * 3 / 4 : 1 )) prio=0 flags=(-max_len=180000)
    fi
    if [ -f "fuzz/$name.dict" ]; then flags+=(-dict="fuzz/$name.dict"); fi
    mkdir -p "$out/corpus/$name"
    nice -n "$prio" "$out/fuzz/fuzz_$name" -fork="$jobs" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "${flags[@]}" \
      -artifact_prefix="$out/findings/$name-" "$out/corpus/$name" "$seeds" \
      >"$out/logs/$name.log" 2>&1 &
    pids+=($!) names+=("$name")
  done
  for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
      echo "fuzz_${names[$i]} found something: see $out/logs/${names[$i]}.log" >&2
      status=1
    fi
    grep -E '^#[0-9]+' "$out/logs/${names[$i]}.log" | tail -1 | sed "s/^/${names[$i]}: /"
  done
  return $status
}

# From an llvm-cov report on stdin, the lines and branches of the files under folder $1 (all
# files when empty; "reached": those of which a line ran) as "lines% (covered of all) |
# branches% (...)".
coverage_cells() {
  awk -v part="$1" '
    $1 != "TOTAL" && $1 ~ /[.](cpp|h)$/ &&
      (part == "reached" ? $9 < $8 : index($1, part) == 1) {
      lines += $8; lmiss += $9; branches += $11; bmiss += $12; found = 1
    }
    function pct(all, miss) { return all ? sprintf("%.1f%%", 100 * (all - miss) / all) : "-" }
    END {
      if (!found) { print "- | -"; exit }
      printf "%s (%d of %d) | %s (%d of %d)\n", pct(lines, lmiss), lines - lmiss, lines,
        pct(branches, bmiss), branches - bmiss, branches
    }'
}

# Replays each fuzz target's grown corpus (build/fuzz/corpus/<target>, from ./dev.sh fuzz) and
# its seeds through the coverage build, once each, and prints line and branch coverage per
# target (of all the code it links, of the files it reached, of engine/), then of every target
# together, folder by folder. Reports to
# read line by line are left in build/fuzz-coverage/report/<target>/index.html.
run_fuzz_coverage() {
  local build=build/fuzz-coverage corpora=${LEXARO_FUZZ_OUT:-build/fuzz}/corpus objects=()
  local ignore='(^|/)(fuzz|tests)/|^/usr/' report
  rm -rf "$build/profiles" "$build/report"
  mkdir -p "$build/profiles" "$build/report"
  if [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
  echo "| target | inputs | lines | branches | lines of the files reached | branches of those |" \
    "engine/ lines | engine/ branches |"
  echo "|---|---|---|---|---|---|---|---|"
  for seeds in fuzz/seeds/*/; do
    local name dirs=() inputs
    name=$(basename "$seeds")
    dirs=("$seeds")
    if [ -d "$corpora/$name" ]; then dirs+=("$corpora/$name"); fi
    inputs=$(find "${dirs[@]}" -type f | wc -l)
    # -runs=0: every input once, no mutation, none cut short (the longest sets -max_len).
    LLVM_PROFILE_FILE="$build/profiles/$name-%p.profraw" "$build/fuzz/fuzz_$name" -runs=0 \
      -timeout=60 -rss_limit_mb=4096 "${dirs[@]}" >"$build/profiles/$name.log" 2>&1 ||
      { echo "fuzz_$name failed on its corpus: see $build/profiles/$name.log" >&2; return 1; }
    llvm-profdata-14 merge -sparse "$build/profiles/$name"-*.profraw \
      -o "$build/profiles/$name.profdata"
    local cov=(-instr-profile="$build/profiles/$name.profdata" -ignore-filename-regex="$ignore")
    report=$(llvm-cov-14 report "$build/fuzz/fuzz_$name" "${cov[@]}")
    echo "| \`$name\` | $inputs | $(coverage_cells "" <<<"$report") |" \
      "$(coverage_cells reached <<<"$report") | $(coverage_cells engine/ <<<"$report") |"
    llvm-cov-14 show "$build/fuzz/fuzz_$name" "${cov[@]}" -format=html \
      -output-dir="$build/report/$name"
    objects+=(-object "$build/fuzz/fuzz_$name")
  done
  llvm-profdata-14 merge -sparse "$build/profiles"/*.profdata -o "$build/profiles/all.profdata"
  local cov=(-instr-profile="$build/profiles/all.profdata" -ignore-filename-regex="$ignore")
  # Each target's own LLVMFuzzerTestOneInput has the same name and other code: llvm-cov warns
  # of their mismatched data, in fuzz/, which the figures leave out.
  report=$(llvm-cov-14 report "${objects[@]}" "${cov[@]}" 2>/dev/null)
  echo
  echo "| all targets together | lines | branches |"
  echo "|---|---|---|"
  for part in config engine morph platform resources shell tools; do
    echo "| \`$part/\` | $(coverage_cells "$part/" <<<"$report") |"
  done
  echo "| everything | $(coverage_cells "" <<<"$report") |"
  llvm-cov-14 show "${objects[@]}" "${cov[@]}" -format=html -output-dir="$build/report/all" \
    2>/dev/null
}

case "${1:-}" in
  run)
    install_packages
    build default
    exec build/default/lexaro/LEXARO.EXE
    ;;
  test)
    install_packages
    build default
    ctest --preset default
    ;;
  sanitize)
    install_packages
    build sanitize
    ctest --preset sanitize
    ;;
  fuzz)
    install_packages
    build fuzz
    run_fuzz "${2:-60}" 1
    ;;
  fuzz-long)
    install_packages
    build fuzz
    run_fuzz "$(awk "BEGIN { printf \"%d\", ${2:?hours} * 3600 }")" "${LEXARO_FUZZ_JOBS:-$(nproc)}"
    ;;
  fuzz-coverage)
    install_packages
    build fuzz-coverage
    run_fuzz_coverage
    ;;
  lint)
    install_packages
    cmake --preset default >/dev/null
    mapfile -t sources < <(git ls-files '*.cpp' '*.h')
    clang-format --dry-run --Werror "${sources[@]}"
    # run-clang-tidy takes the files as patterns over the build's compile commands.
    mapfile -t units < <(git ls-files '*.cpp' | sed 's/[.]/[.]/g; s/$/$/')
    run-clang-tidy -p build/default -quiet -j "$(nproc)" "${units[@]}" >build/default/lint.log 2>&1 ||
      { grep -E 'warning:|error:' build/default/lint.log; exit 1; }
    echo "lint: clean"
    ;;
  bench)
    install_packages
    build default
    build/default/bench/bench_lookup
    build/default/bench/bench_startup --benchmark_enable_random_interleaving=true
    build/default/bench/bench_analyser
    build/default/bench/bench_apertium
    build/default/bench/bench_lxdict_input
    bench/process_lookup.sh
    bench/build_memory.sh
    ;;
  *)
    sed -n '2,/^set /p' "$0" | grep '^#' | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
