#!/usr/bin/env bash
# Set-up, build, run and test in one place, for a fresh Debian machine and for CI.
#   ./dev.sh run        install what is needed, build, start Lexaro on its dictionaries
#   ./dev.sh test       install what is needed, build, run every test
#   ./dev.sh sanitize   the same tests in the ASan + UBSan build
#   ./dev.sh fuzz [S]   run the dictionary-reader fuzz target for S seconds (default 60)
#   ./dev.sh bench      build and run the benchmarks (look-ups, start-up, whole processes,
#                       analysers, Apertium converter)
#   ./dev.sh lint       clang-format and clang-tidy (.clang-tidy) over every source file
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  clang-format clang-tidy googletest libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  libsdl2-dev libsdl2-ttf-dev libfontconfig-dev fonts-liberation2 libx11-dev
  xvfb xauth openbox xdotool xclip x11-utils imagemagick desktop-file-utils
  lttoolbox lttoolbox-dev apertium-eu-en apertium-eu-es apertium-eng-spa dict-freedict-eng-fra dictzip
  libxml2-dev debhelper dpkg-dev lintian
  sdcv hyperfine time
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
    build sanitize
    mkdir -p build/sanitize/fuzz-corpus
    build/sanitize/fuzz/fuzz_reader -max_total_time="${2:-60}" -print_final_stats=1 \
      build/sanitize/fuzz-corpus fuzz/seeds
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
    bench/process_lookup.sh
    bench/build_memory.sh
    ;;
  *)
    sed -n '2,/^set /p' "$0" | grep '^#' | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
