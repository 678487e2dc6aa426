#!/usr/bin/env bash
# Builds the Debian package tikton_<version>_<arch>.deb with CPack into $PACKAGE_DIR (default
# build-package/). Install it with:  sudo apt-get install ./build-package/tikton_*.deb
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${PACKAGE_DIR:-$top/build-package}
"$top/scripts/install-deps.sh"
# Debian's hardening flags (stack protector, fortified functions, read-only relocations bound
# at start), as a package built by Debian's own tools gets them.
cd "$top"
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_TESTING=OFF -DTIKTON_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
cmake --build "$build"
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/tikton_*.deb
