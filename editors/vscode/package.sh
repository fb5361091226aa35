#!/usr/bin/env bash
# Packages the extension as nimtor-VERSION.vsix (into $1, default build/vscode), with the
# packages of the lock file only.
set -euo pipefail
cd "$(dirname "$0")"
out="${1:-../../build/vscode}"
mkdir -p "$out"
if ! cmp -s package-lock.json node_modules/.installed-lock.json 2> /dev/null; then
  npm ci --no-audit --no-fund && cp package-lock.json node_modules/.installed-lock.json
fi
version="$(node -p "require('./package.json').version")"
npx --no-install vsce package --skip-license --out "$out/nimtor-$version.vsix"
