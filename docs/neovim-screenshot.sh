#!/usr/bin/env bash
# Makes docs/neovim.png: Neovim in an xterm, with editors/vim and editors/neovim on its runtime
# path and the dev build's nimtor-lsp, showing a program's diagnostics and the hover on a time.
# Needs Xvfb, xterm, xwd (x11-apps), netpbm and neovim; run from anywhere, after the dev build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
server="$root/build/dev/nimtor-lsp"
[ -x "$server" ] || { echo "neovim-screenshot: build $server first" >&2; exit 2; }
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2> /dev/null || true; rm -rf "$work"' EXIT

cat > "$work/breathe.src" << 'EOF'
; breathe.src - LED 1 breathes in and out
.segment main
        mux_sel 1
loop:   ramp    0.3, 255        ; up
        ramp    1.5, -255       ; down
        wait    0.1
        ld      ra, 0x80
        branch  0, lop
EOF

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$work/display" 2> /dev/null &
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

# K on the time of the first ramp, once the server has published its diagnostics.
hover="lua vim.defer_fn(function() vim.api.nvim_win_set_cursor(0, {4, 17}) vim.cmd('normal K') end, 1500)"
cd "$work"
XDG_CONFIG_HOME="$work" XDG_DATA_HOME="$work" XDG_STATE_HOME="$work" XDG_CACHE_HOME="$work" \
  PATH="$(dirname "$server"):$PATH" \
  xterm -T nimtor-neovim -geometry 100x16 -fa 'DejaVu Sans Mono' -fs 12 -tn xterm-256color \
  -bg '#1c1c1c' -fg '#d0d0d0' -e nvim --clean -i NONE \
  --cmd "set runtimepath^=$root/editors/vim,$root/editors/neovim" \
  -c 'set number signcolumn=yes termguicolors' -c 'highlight NormalFloat guifg=#e8e8e8 guibg=#2f3b52' \
  -c "$hover" breathe.src 2> /dev/null &
sleep 4
xwd -silent -name nimtor-neovim | xwdtopnm 2> /dev/null | pnmtopng > "$root/docs/neovim.png"
echo "wrote $root/docs/neovim.png"
