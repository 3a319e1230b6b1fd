#!/usr/bin/env bash
# The root's half of run.sh (as root): installs the Debian package DEB into
# a throw-away copy of a cached root of the other release, starts the program
# there under Xvfb with openbox as an ordinary user, and saves its windows
# (capture_windows.py) into OUT, on a screen of that size (1600x1200), with
# the environment variables given (NAME=value) set for it.
#   tests/other-release/in-root.sh DEB OUT [SCREEN [NAME=value...]]
# With KL_ROOT_SCRIPT set to an end-to-end test of tests/e2e/ it runs that
# test there instead (against the installed program; OUT is not written),
# with the packages of KL_ROOT_PACKAGES installed beside the package.
# The root is made by debootstrap from Debian's own packages, with the
# package's dependencies and the tools of the end-to-end tests, and kept in
# $KL_ROOT_CACHE (/var/cache/kasterby-levels) under a key of what went into
# it; it is made again when the key changes or the root is incomplete.
set -euo pipefail
(($# >= 2)) || { echo "usage: $0 DEB OUT [SCREEN [NAME=value...]]" >&2; exit 2; }
here=$(dirname "$(realpath "$0")")
deb=$(realpath "$1") out=$(realpath -m "$2")
screen=${3:-1600x1200}
environment=("${@:4}")
suite=${KL_OTHER_SUITE:-trixie}
mirror=${KL_DEBIAN_MIRROR:-http://deb.debian.org/debian}
cache=${KL_ROOT_CACHE:-/var/cache/kasterby-levels}
root=$cache/$suite-root
# What the capture needs besides the package and what it depends on.
tools="xvfb xauth openbox xdotool x11-utils dbus at-spi2-core python3-pyatspi xclip imagemagick"
user=tester
script=${KL_ROOT_SCRIPT:-}
packages=${KL_ROOT_PACKAGES:-}

[[ $(id -u) -eq 0 ]] || { echo "FAIL $0 needs root (debootstrap, chroot)" >&2; exit 1; }
mkdir -p "$cache/debs"
exec 9>"$cache/$suite.lock"
flock 9

# The package's own dependencies are part of the key: the root holds them.
key=$( {
  echo "$suite $mirror minbase $tools 1"
  dpkg-deb -f "$deb" Depends Recommends
} | sha256sum | cut -c1-16)

. "$here/roots.sh"

ready() {
  # shellcheck disable=SC2086 # a list of names
  [[ -f $root/.kasterby-levels-key && $(<"$root/.kasterby-levels-key") == "$key" ]] &&
    in_root "$root" dpkg-query -W $tools >/dev/null 2>&1 &&
    [[ -z $(in_root "$root" dpkg --audit 2>&1) ]]
}

if ! ready; then
  echo "making the $suite root (key $key) in $root" >&2
  new=$root.new
  rm -rf "$new"
  debootstrap --variant=minbase --cache-dir="$cache/debs" "$suite" "$new" "$mirror" \
    >"$cache/$suite-debootstrap.log" 2>&1 ||
    { tail -n 20 "$cache/$suite-debootstrap.log" >&2; exit 1; }
  cp /etc/resolv.conf "$new/etc/resolv.conf"
  cp "$deb" "$new/root/package.deb"
  # The package as users install it (with what it recommends), then itself
  # removed: what it pulled in stays.
  in_root "$new" env DEBIAN_FRONTEND=noninteractive sh -ec "
    apt-get update -qq
    apt-get install -y -qq ./root/package.deb $tools >/dev/null
    dpkg --purge $(dpkg-deb -f "$deb" Package) >/dev/null
    useradd --create-home $user"
  rm "$new/root/package.deb"
  echo "$key" >"$new/.kasterby-levels-key"
  rm -rf "$root"
  mv "$new" "$root"
fi

# Each run writes into an overlay of its own; the cached root stays as made.
run=$(mktemp -d "/var/tmp/kasterby-levels-$suite.XXXXXX")
trap 'rm -rf "$run"' EXIT
mkdir "$run/upper" "$run/work" "$run/merged"
mount_overlay="mount -t overlay overlay -o lowerdir=$root,upperdir=$run/upper,workdir=$run/work $run/merged"
check=$run/upper/opt/check
mkdir -p "$check/e2e" "$check/behaviour"
cp "$deb" "$check/"
cp "$here"/../e2e/{run_e2e.sh,e2e_helpers.py,window_capture.py} "$check/e2e/"
# The helpers read the windows' numbers and the worked example from beside them.
cp "$here"/../behaviour/{layout,calculator}.json "$check/behaviour/"
cp "$here/capture_windows.py" "$check/"
if [[ -n $script ]]; then
  cp "$here/../e2e/$script" "$check/e2e/"
  check_command="/opt/check/e2e/run_e2e.sh /opt/check/e2e/$script /usr/bin/kasterby-levels $screen"
else
  check_command="/opt/check/e2e/run_e2e.sh /opt/check/capture_windows.py /usr/bin/kasterby-levels \
    $screen /home/$user/windows"
fi
# The package as users install it; the others, from the release's archive
# as it is now, without what they recommend.
install="apt-get install -y -qq /opt/check/$(basename "$deb")"
[[ -z $packages ]] ||
  install+=" && apt-get update -qq && apt-get install -y -qq --no-install-recommends $packages"
unshare --mount --propagation private -- bash -euc "
  $mount_overlay
  $(declare -f in_root)
  cache=$cache
  in_root $run/merged env DEBIAN_FRONTEND=noninteractive sh -c ${install@Q} >/dev/null
  in_root $run/merged dpkg-query -W -f '\${Package} \${Version}\n' 'libqt6core6*' $packages |
    grep ' [0-9]' >$run/versions || true
  in_root $run/merged runuser -u $user -- env -i HOME=/home/$user PATH=/usr/bin:/bin \
    LANG=C.UTF-8 ${environment[*]@Q} $check_command
  if [[ -z '$script' ]]; then
    rm -rf '$out'
    cp -r $run/merged/home/$user/windows '$out'
  fi"
if [[ -n $script ]]; then
  echo "ok   $script on $suite ($(paste -s -d ' ' "$run/versions"))"
  exit 0
fi
chown -R --reference="$(dirname "$out")" "$out"
echo "ok   the windows of the program on $suite are in $out ($(head -n 1 "$run/versions"))"
