#!/usr/bin/env bash
# Builds everything and runs every test: the dev suite, the editor clients, the suite again
# under the sanitizers, a bounded fuzzing run, the libraries compiled to WebAssembly,
# the browser page, and the packages. Installs what it needs beyond the compilers, CMake,
# Ninja and GoogleTest (Debian packages; needs root).
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v em++ > /dev/null || missing+=(emscripten)
[ -d /usr/share/nodejs/acorn ] || missing+=(node-acorn)
command -v dpkg-shlibdeps > /dev/null || missing+=(dpkg-dev)
[ -f /usr/include/nlohmann/json.hpp ] || missing+=(nlohmann-json3-dev)
command -v node > /dev/null || missing+=(nodejs)
command -v npm > /dev/null || missing+=(npm)
# The tools some tests hand our files to, as users do.
command -v xmllint > /dev/null || missing+=(libxml2-utils)
command -v rsvg-convert > /dev/null || missing+=(librsvg2-bin)
command -v vcd2fst > /dev/null || missing+=(gtkwave)
command -v vim > /dev/null || missing+=(vim)
command -v nvim > /dev/null || missing+=(neovim)
/usr/bin/python3 -c 'import pandas' 2> /dev/null || missing+=(python3-pandas)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "run-all: please install ${missing[*]} (apt-get install ${missing[*]})" >&2
    exit 2
  fi
  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi

# Where the time goes: each step's end, in seconds from the start.
step() { echo "run-all: $1 done at ${SECONDS} s"; }

cmake --workflow --preset dev
step dev
# The language server through a client on the protocol's own library, and the VS Code
# extension packaged from its lock file.
editors/vscode/test.sh build/dev/nimtor-lsp
editors/vscode/package.sh
python3 tests/editors/check_vsix.py build/vscode/nimtor-*.vsix
step "editor clients"
# The suite again under AddressSanitizer and UndefinedBehaviorSanitizer, built with clang in
# the fuzz preset, whose libraries the fuzz targets share (the asan preset is the same
# suite with g++), then each fuzz target for a minute.
cmake --workflow --preset fuzz
step "sanitized suite"
tests/fuzz/run.sh 60
step fuzzing
cmake --workflow --preset wasm
step wasm

# The browser playground: built into one HTML file, then tested in headless Chromium
# against nimtor and the simulator (web/README.md).
web/test.sh
step playground

# The packages of the release build, with the page just built, installed into a scratch root
# and run from there.
cmake --workflow --preset package
cmake --build --preset release --target check-packages
step packages
