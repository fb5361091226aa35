#!/usr/bin/env bash
# Builds the playground and tests it in headless Chromium (Debian's, installed when
# missing if run as root; never a downloaded browser). The page is compared with nimtor,
# with the simulator's outputs file, its hover with nimtor-lsp's and its light panel with
# nimtor-compose, so those are built (dev preset) when missing. NIMTOR, NIMTOR_SIM, NIMTOR_LSP,
# NIMTOR_COMPOSE and CHROMIUM name other programs to compare with or drive.
set -euo pipefail
cd "$(dirname "$0")/.."

web/build.sh
if ! command -v chromium > /dev/null && [ -z "${CHROMIUM:-}" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "web/test.sh: please install chromium (apt-get install chromium)" >&2
    exit 2
  fi
  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q chromium
fi
if [ -z "${NIMTOR:-}" ] || [ -z "${NIMTOR_SIM:-}" ] || [ -z "${NIMTOR_LSP:-}" ] ||
  [ -z "${NIMTOR_COMPOSE:-}" ]; then
  [ -f build/dev/CMakeCache.txt ] || cmake --preset dev
  cmake --build --preset dev --target nimtor nimtor-sim nimtor-lsp nimtor-compose
fi
# One file at a time: the timings must not share the processor with another browser.
cd web && node --test --test-concurrency=1 test/*.test.mjs
