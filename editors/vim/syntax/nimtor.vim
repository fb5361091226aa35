" Vim syntax file
" Language: Nimtor (KX9016 LED engine programs)
"
" Tokens are separated by commas, spaces and tabs only, so every pattern below is
" bounded by those characters rather than by word boundaries.

if exists('b:current_syntax')
  finish
endif

let s:cpo_save = &cpo
set cpo&vim

syn case match

" A token starts at the line start or after a separator and ends before one.
let s:start = '\%(^\|[ \t,]\)\@1<='
let s:stop = '\%([ \t,]\|$\)\@='

" The 29 statements; the dotted `.segment` cannot be a keyword, so all are matches.
exe 'syn match nimtorStatement "' . s:start
      \ . '\%(ramp\|wait\|set_pwm\|rst\|end\|branch\|jne\|je\|jl\|jge\|trigger'
      \ . '\|ld\|add\|sub\|int\|mux_ld_start\|mux_ld_end\|mux_sel\|mux_clr'
      \ . '\|mux_ld_next\|mux_ld_prev\|mux_ld_addr\|mux_map_start\|mux_map_next'
      \ . '\|mux_map_prev\|mux_map_addr\)' . s:stop . '"'
exe 'syn match nimtorDirective "' . s:start . '\%(\.segment\|ds\|dw\)' . s:stop . '"'

" `+rb` and `-rb` are the signed operand of the variable form of `ramp`.
exe 'syn match nimtorVariable "' . s:start . '[-+]\=r[a-d]' . s:stop . '"'

" Binary wins over hexadecimal whenever a token holds a B, so hex digits exclude it.
exe 'syn match nimtorNumber "' . s:start . '[-+]\=\%(\d\+\%(\.\d*\)\=\|\.\d\+\)\%([eE][-+]\=\d\+\)\=' . s:stop . '"'
exe 'syn match nimtorNumber "' . s:start . '[-+]\=\d[0-9ac-fAC-F]*[hH]' . s:stop . '"'
exe 'syn match nimtorNumber "' . s:start . '[01]\+[bB]' . s:stop . '"'

" Flags of `end` and selectors of `trigger`, in the first two operand places.
exe 'syn match nimtorFlag "\%(\%(^\|[ \t,]\)end\%([ \t,]\+[ir]\+\)\=[ \t,]\+\)\@<=[ir]\+' . s:stop . '"'
exe 'syn match nimtorFlag "\%(\%(^\|[ \t,]\)trigger\%([ \t,]\+[ws][123e]*\)\=[ \t,]\+\)\@<=[ws][123e]*' . s:stop . '"'

" Label operands: the first of the mux_ label statements, the second of `branch`, the
" third of the jumps. Defined after the numbers so that a label such as `9lives` wins.
let s:sep = '[ \t,]\+'
let s:tok = '[^ \t,]\+'
let s:ref = '[^ \t,;][^ \t,]*'
exe 'syn match nimtorLabelRef "\%(\%(^\|[ \t,]\)mux_\%(ld_start\|ld_end\|ld_addr\|map_start\|map_addr\)'
      \ . s:sep . '\)\@<=' . s:ref . '"'
exe 'syn match nimtorLabelRef "\%(\%(^\|[ \t,]\)branch' . s:sep . s:tok . s:sep . '\)\@<=' . s:ref . '"'
exe 'syn match nimtorLabelRef "\%(\%(^\|[ \t,]\)j\%(ne\|e\|l\|ge\)' . s:sep . s:tok . s:sep . s:tok . s:sep
      \ . '\)\@<=' . s:ref . '"'

" A label is the first token holding a colon; the rest of that token is dropped, so
" `loop:int` defines `loop` and assembles nothing: that rest is shown as an error.
syn match nimtorLabel "^[ \t,]*\zs\%([^ \t,;:][^ \t,:]*\)\=:" nextgroup=nimtorDropped
syn match nimtorDropped "[^ \t,]\+" contained

" `;` starts a comment as the first character of a token, wherever the token stands.
syn match nimtorComment "\%(^\|[ \t,]\)\@1<=;.*$" contains=nimtorTodo
syn keyword nimtorTodo contained TODO FIXME XXX NOTE

hi def link nimtorStatement Statement
hi def link nimtorDirective PreProc
hi def link nimtorVariable Identifier
hi def link nimtorNumber Number
hi def link nimtorFlag Constant
hi def link nimtorLabel Label
hi def link nimtorLabelRef Function
hi def link nimtorDropped Error
hi def link nimtorComment Comment
hi def link nimtorTodo Todo

let b:current_syntax = 'nimtor'

let &cpo = s:cpo_save
unlet s:cpo_save s:start s:stop s:sep s:tok s:ref
