# Sourced by the test scripts: what they need of the machine.
#   apt_install PACKAGE...   installs Debian's packages, through sudo when
#                            not run as root
#   JOBS                     parallel jobs for every build (the machine's
#                            processors, unless JOBS is set)

apt_install() {
  local as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" > /dev/null
}

JOBS=${JOBS:-$(nproc)}
