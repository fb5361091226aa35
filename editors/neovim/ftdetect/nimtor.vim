" `.nimtor` is ours alone. `.src` is used by many tools, so a `.src` file is taken for
" Nimtor only when its first line of code (skipping blank lines, `;` comments and a
" leading label) starts with one of the 29 statements. Vim's own `.src` check runs
" first and `setf` keeps what it found, so a file it recognises stays untouched.
au BufNewFile,BufRead *.nimtor setf nimtor
au BufNewFile,BufRead *.src if s:IsNimtor() | setf nimtor | endif

function! s:IsNimtor() abort
  for l:line in getline(1, 200)
    let l:rest = substitute(l:line, '^[ \t,]*', '', '')
    if l:rest =~# '^[^ \t,]*:'
      let l:rest = substitute(l:rest, '^[^ \t,]*[ \t,]*', '', '')
    endif
    if l:rest ==# '' || l:rest[0] ==# ';'
      continue
    endif
    return l:rest =~# '^\%(\.segment\|ds\|dw\|ramp\|wait\|set_pwm\|rst\|end\|branch'
          \ . '\|jne\|je\|jl\|jge\|trigger\|ld\|add\|sub\|mux_ld_start\|mux_ld_end'
          \ . '\|mux_sel\|mux_clr\|mux_ld_next\|mux_ld_prev\|mux_ld_addr\|int'
          \ . '\|mux_map_start\|mux_map_next\|mux_map_prev\|mux_map_addr\)\%([ \t,]\|$\)'
  endfor
  return 0
endfunction
