#!/usr/bin/env bash
# Builds the playground into build/web/playground.html: the WebAssembly module (the wasm
# preset), the page's npm packages from the lock file, then the one HTML file. Installs
# em++ and Debian's acorn (needed by em++'s linker) when missing, if run as root.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v em++ > /dev/null || missing+=(emscripten)
[ -d /usr/share/nodejs/acorn ] || missing+=(node-acorn)
command -v node > /dev/null || missing+=(nodejs)
command -v npm > /dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "web/build.sh: please install ${missing[*]} (apt-get install ${missing[*]})" >&2
    exit 2
  fi
  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi

NODE_PATH=/usr/share/nodejs cmake --workflow --preset wasm
# npm ci only when the installed packages are not those of the lock file.
if ! cmp -s web/package-lock.json web/node_modules/.installed-lock.json 2> /dev/null; then
  (cd web && npm ci --no-audit --no-fund && cp package-lock.json node_modules/.installed-lock.json)
fi
node web/build.mjs build/wasm/nimtor_web.js build/web/playground.html
