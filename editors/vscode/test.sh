#!/usr/bin/env bash
# Runs the client tests (test/*.test.js) against nimtor-lsp: $1, else $NIMTOR_LSP, else the
# dev build of this checkout. Installs the packages of the lock file first when they changed.
set -euo pipefail
if [ $# -gt 0 ]; then
  NIMTOR_LSP="$(realpath "$1")"
  export NIMTOR_LSP
fi
cd "$(dirname "$0")"
if ! cmp -s package-lock.json node_modules/.installed-lock.json 2> /dev/null; then
  npm ci --no-audit --no-fund && cp package-lock.json node_modules/.installed-lock.json
fi
node --test test/*.test.js
