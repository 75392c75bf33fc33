#!/usr/bin/env bash
# Fiscana build entry.
#   ./build.sh run    install what is missing, build, and start the main program on the embedded demo account set
#   ./build.sh test   install what is missing, build, and run every test
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
BUILD=${FISCANA_BUILD_DIR:-$ROOT/build}

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libucl-dev libicu-dev libgcrypt20-dev libsqlite3-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-server firebird3.0-utils
  unixodbc unixodbc-dev tdsodbc odbc-mdbtools libsqliteodbc
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev xvfb xauth fonts-wqy-microhei poppler-utils fonts-dejavu-core
  lua5.4 fp-compiler locales
  libxlsxwriter-dev liborcus-dev libfreexl-dev libzip-dev libpugixml-dev
  python3-openpyxl libreoffice-calc-nogui
)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "These Debian packages are missing. Run, as root:"
    echo "  apt-get install -y ${missing[*]}"
    exit 1
  fi
}

configure_and_build() {
  local jobs
  jobs=$(nproc)
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${FISCANA_CMAKE_ARGS:-}
  cmake --build "$BUILD" -j "$jobs"
}

run_main() {
  local bin="$BUILD/bin"
  if [ -x "$bin/fiscana" ]; then
    local demo="${FISCANA_DEMO_DIR:-$HOME/.local/share/fiscana/demo}"
    if [ -x "$bin/fiscana-demo" ] && [ ! -f "$demo/AccountManage.dat" ]; then
      "$bin/fiscana-demo" "$demo"
    fi
    exec "$bin/fiscana" --config "$demo" "$@"
  fi
  for tool in fiscana-appserver dspcall pasrun smartdb; do
    if [ -x "$bin/$tool" ]; then
      echo "The main program is not built yet; the furthest-built tool is $tool:"
      exec "$bin/$tool" --help
    fi
  done
  echo "Nothing runnable was built yet."
}

case "${1:-}" in
  run)
    shift
    install_packages
    configure_and_build
    run_main "$@"
    ;;
  test)
    install_packages
    configure_and_build
    cd "$BUILD"
    ctest --output-on-failure -j "$(nproc)" --timeout 900
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
