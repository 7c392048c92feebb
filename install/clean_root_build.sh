#!/usr/bin/env bash
# Builds the Debian package in a clean Debian 12 root that holds exactly its Build-Depends, as
# Debian's build machines do: `debootstrap --variant=minbase bookworm`, then `apt-get build-dep`
# of the source tree (the Build-Depends and build-essential, no recommended packages), then
# `dpkg-buildpackage -us -uc -b` as an ordinary user. A build dependency missing from
# debian/control fails here, though the developer's machine has it installed.
#
#   install/clean_root_build.sh [OUT-DIR]
#
# When the developer build's program folder is there (build/default/lexaro, or
# LEXARO_COMPARE_WITH) and this machine has the same versions of the dictionaries' data packages
# as the root (the package's Built-Using), the package's dictionaries must be that folder's, byte
# for byte: the package uses the same content sources as the developer build.
#
# Needs root (debootstrap, chroot) and a Debian mirror: LEXARO_DEBIAN_MIRROR, or else the first
# bookworm mirror of apt's own sources; the root's apt also has bookworm-updates there and
# bookworm-security from LEXARO_DEBIAN_SECURITY_MIRROR, or else apt's own, or else Debian's. The root is made afresh in a temporary folder and
# removed afterwards; with OUT-DIR the package built there is copied out. Nothing is cached.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
out_dir=${1:-}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

say() { printf '\n== clean root: %s\n' "$*"; }
fail() { printf 'clean root: %s\n' "$*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap and chroot)"
command -v debootstrap >/dev/null || fail "needs debootstrap (apt-get install debootstrap)"

# The first mirror of suite $1 in apt's sources, in either of their two formats.
apt_mirror() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk -v suite="$1" 'BEGIN { RS = ""; FS = "\n" }
         !/(^|\n)Enabled:[ \t]*no/ {
           found = 0
           for (i = 1; i <= NF; i++) if ($i ~ /^Suites:/) {
             n = split($i, f, /[ \t]+/); for (j = 2; j <= n; j++) if (f[j] == suite) found = 1
           }
           if (found) for (i = 1; i <= NF; i++) if ($i ~ /^URIs:/) {
             split($i, f, /[ \t]+/); print f[2]; exit
           }
         }' "$file"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk -v suite="$1" '$1 == "deb" { i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                                    if ($(i + 1) == suite) { print $i; exit } }' "$file"
  done
}
mirror=${LEXARO_DEBIAN_MIRROR:-$(apt_mirror bookworm | head -n 1)}
[ -n "$mirror" ] || fail "no bookworm mirror in /etc/apt/sources.list*: set LEXARO_DEBIAN_MIRROR"
# A Debian 12 machine gets its stable and security updates too, and so does the root: its
# packages are then the versions a freshly installed machine (CI's) builds with.
security_mirror=${LEXARO_DEBIAN_SECURITY_MIRROR:-$(apt_mirror bookworm-security | head -n 1)}
security_mirror=${security_mirror:-http://deb.debian.org/debian-security}

work=$(mktemp -d "${TMPDIR:-/tmp}/lexaro-clean-root.XXXXXX")
root=$work/root
cleanup() {
  # Unmount whatever is still mounted below the root before removing it, never through it.
  if mountpoint -q "$root/proc"; then umount "$root/proc"; fi
  if ! grep -q " $root/" /proc/mounts; then rm -rf --one-file-system "$work"; else
    echo "clean root: $root still has mounts; left in place" >&2
  fi
}
trap cleanup EXIT
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }

say "debootstrap --variant=minbase bookworm from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -n 30 "$work/debootstrap.log"; fail "debootstrap failed"; }
mount -t proc proc "$root/proc"
printf 'deb %s %s main\n' "$mirror" bookworm "$mirror" bookworm-updates "$security_mirror" \
  bookworm-security >"$root/etc/apt/sources.list"

# The tracked files as they are in the working tree, owned by the build user.
mkdir -p "$root/build/lexaro"
git -C "$source_dir" ls-files -z -c -o --exclude-standard |
  (cd "$source_dir" && tar --null -T - -cf -) | tar -C "$root/build/lexaro" -xf -
in_root useradd --home-dir /build --no-create-home builder
in_root chown -R builder: /build

say "apt-get build-dep: the Build-Depends and build-essential alone"
in_root apt-get update -qq
in_root apt-get build-dep -y -qq --no-install-recommends /build/lexaro >"$work/build-dep.log" 2>&1 ||
  { tail -n 30 "$work/build-dep.log"; fail "the Build-Depends cannot be installed"; }
# shellcheck disable=SC2016 # dpkg-query's own field syntax, not the shell's
in_root dpkg-query -W -f '${Package}\n' >"$work/installed"
echo "$(wc -l <"$work/installed") packages in the root"

say "dpkg-buildpackage -us -uc -b as an ordinary user"
# shellcheck disable=SC2016 # $1 is the inner shell's argument
in_root setpriv --reuid=builder --regid=builder --init-groups --reset-env \
  sh -c 'cd /build/lexaro && DEB_BUILD_OPTIONS="parallel=$1" dpkg-buildpackage -us -uc -b' \
  sh "$jobs" >"$work/package.log" 2>&1 ||
  { tail -n 40 "$work/package.log"; fail "dpkg-buildpackage failed in the clean root"; }
debs=("$root"/build/lexaro_*.deb)
[ -f "${debs[0]}" ] || fail "dpkg-buildpackage wrote no package"
echo "built $(basename "${debs[0]}") in a root of the Build-Depends alone"
if [ -n "$out_dir" ]; then
  mkdir -p "$out_dir"
  cp "${debs[@]}" "$out_dir/"
fi

# The developer build's dictionaries, when it was made from the same data.
compare_with=${LEXARO_COMPARE_WITH:-$source_dir/build/default/lexaro}
if [ -f "$compare_with/LEXARO.CFG" ]; then
  here=$("$source_dir/install/package_var.sh" LEXARO_BUILT_USING)
  there=$(dpkg-deb --field "${debs[0]}" Built-Using)
  if [ "$(tr -d ' \n' <<<"$here")" = "$(tr -d ' \n' <<<"$there")" ]; then
    say "the package's dictionaries against $compare_with"
    "$source_dir/install/compare_dictionaries.sh" "${debs[0]}" "$compare_with" ||
      fail "the package's dictionaries are not the developer build's (rebuild it if it is old)"
  else
    say "not compared with $compare_with: its data packages are other versions than the root's"
    diff <(tr ',' '\n' <<<"$here" | tr -d ' ') <(tr ',' '\n' <<<"$there" | tr -d ' ') || true
  fi
fi
