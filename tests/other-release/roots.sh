# Sourced by the scripts that work in a root of a Debian release.
# in_root ROOT COMMAND...: runs COMMAND in a mount namespace of its own,
# chrooted into ROOT with ROOT's /proc, /dev and /sys mounted, a fresh /tmp,
# and the downloaded packages kept in $debs (default $cache/debs): every
# mount goes when it ends, however it ends.
in_root() {
  local root=$1
  shift
  # shellcheck disable=SC2016 # expanded by the shell in the namespace
  unshare --mount --propagation private -- bash -euc '
    root=$1 debs=$2; shift 2
    # A mount point of its own, so that a namespace made inside can make
    # its mounts private too.
    mount --bind "$root" "$root"
    mount -t proc proc "$root/proc"
    mount --bind /dev "$root/dev"
    mount --bind /dev/pts "$root/dev/pts"
    mount -t tmpfs tmpfs "$root/dev/shm"
    mount --bind -o ro /sys "$root/sys"
    mount -t tmpfs tmpfs "$root/tmp"
    mount --bind "$debs" "$root/var/cache/apt/archives"
    exec chroot "$root" "$@"' in_root "$root" "${debs:-$cache/debs}" "$@"
}

# The checks that compare Debian 12 with the root of Debian 13 run on Debian
# 12 alone: elsewhere this says so and exits 77 (ctest's skip). Sets sudo to
# what runs a command as root.
on_debian_12_only() {
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  if [[ $codename != bookworm ]]; then
    echo "skipped: this check runs on Debian 12 (bookworm), not on '$codename'"
    exit 77
  fi
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo --non-interactive)
}
