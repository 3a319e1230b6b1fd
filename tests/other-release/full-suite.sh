#!/usr/bin/env bash
# The whole suite as a new user runs it: ./test.sh, as the README writes it,
# in a fresh minbase root of a Debian release (bookworm or trixie) that has
# nothing installed but git, with the release's updates and security
# archives as an installed system has them. The commit checked is this
# clone's HEAD, cloned into the root. Needs root (debootstrap, chroot); takes
# long (the release's packages and every phase), so it is not part of
# ./test.sh.
#   tests/other-release/full-suite.sh bookworm|trixie [LOG]
# The suite's output goes to LOG (default build/full-suite-RELEASE.log) and
# the console. One run of a release at a time. The minbase root is cached in $KL_ROOT_CACHE
# (/var/cache/kasterby-levels) and copied for each run, so every run starts
# from the same fresh root; the packages apt downloads are kept there too.
set -euo pipefail
# All of it read before it runs, so that editing it meanwhile changes nothing.
{
(($# >= 1)) || { echo "usage: $0 bookworm|trixie [LOG]" >&2; exit 2; }
suite=$1
case $suite in bookworm | trixie) ;; *) echo "unknown release: $suite" >&2; exit 2 ;; esac
here=$(dirname "$(realpath "$0")")
source_tree=$(git -C "$here" rev-parse --show-toplevel)
commit=$(git -C "$source_tree" rev-parse HEAD)
log=$(realpath -m "${2:-$source_tree/build/full-suite-$suite.log}")
mirror=${KL_DEBIAN_MIRROR:-http://deb.debian.org/debian}
security=${KL_DEBIAN_SECURITY:-http://deb.debian.org/debian-security}
cache=${KL_ROOT_CACHE:-/var/cache/kasterby-levels}
[[ $(id -u) -eq 0 ]] || { echo "FAIL $0 needs root (debootstrap, chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || "$source_tree/scripts/install-packages.sh" other-release

. "$here/roots.sh"
# The release's own downloads, apart from the other release's: apt locks
# them while it works, and both releases may run at once.
debs=$cache/debs-$suite
mkdir -p "$debs" "$(dirname "$log")"
base=$cache/$suite-fresh
key="$suite $mirror $security minbase git 1"
exec 9>"$cache/$suite-fresh.lock"
flock 9
if [[ ! -f $base/.kasterby-levels-key || $(<"$base/.kasterby-levels-key") != "$key" ]]; then
  echo "making the fresh $suite root in $base" >&2
  rm -rf "$base.new"
  debootstrap --variant=minbase --cache-dir="$debs" "$suite" "$base.new" "$mirror" \
    >"$cache/$suite-fresh-debootstrap.log" 2>&1 ||
    { tail -n 20 "$cache/$suite-fresh-debootstrap.log" >&2; exit 1; }
  cat >"$base.new/etc/apt/sources.list" <<SOURCES
deb $mirror $suite main
deb $mirror $suite-updates main
deb $security $suite-security main
SOURCES
  cp /etc/resolv.conf "$base.new/etc/resolv.conf"
  in_root "$base.new" env DEBIAN_FRONTEND=noninteractive sh -ec '
    apt-get update -qq
    apt-get upgrade -y -qq >/dev/null
    apt-get install -y -qq --no-install-recommends git >/dev/null'
  echo "$key" >"$base.new/.kasterby-levels-key"
  rm -rf "$base"
  mv "$base.new" "$base"
fi

# A copy, not an overlay: the suite makes overlays of its own inside, which
# an overlay cannot hold.
run=$(mktemp -d "/var/tmp/kasterby-levels-suite-$suite.XXXXXX")
trap 'rm -rf "$run"' EXIT
cp -a "$base/." "$run/"
git clone -q --no-local "$source_tree" "$run/root/kasterby-levels"
git -C "$run/root/kasterby-levels" checkout -q "$commit"
# The machine's own network settings go along, as resolv.conf does: a
# network whose proxy signs the connections has Node trust its authority
# (NODE_EXTRA_CA_CERTS) for npm.
network=()
if [[ -n ${NODE_EXTRA_CA_CERTS:-} && -r $NODE_EXTRA_CA_CERTS ]]; then
  cp "$NODE_EXTRA_CA_CERTS" "$run/etc/machine-authorities.crt"
  network+=(NODE_EXTRA_CA_CERTS=/etc/machine-authorities.crt)
fi
cp /etc/resolv.conf "$run/etc/resolv.conf"
echo "./test.sh of $commit in a fresh $suite root ($run), output in $log"
status=0
in_root "$run" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 TERM=dumb "${network[@]}" sh -c 'cd /root/kasterby-levels && ./test.sh' 2>&1 |
  tee "$log" || status=$?
echo "=== ./test.sh in the fresh $suite root: exit $status"
exit "$status"
}
