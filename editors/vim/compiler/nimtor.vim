" Vim compiler file
" Compiler: nimtor, the KX9016 LED engine assembler

if exists('current_compiler')
  finish
endif
let current_compiler = 'nimtor'

if exists(':CompilerSet') != 2
  command -nargs=* CompilerSet setlocal <args>
endif

let s:cpo_save = &cpo
set cpo&vim

" %:S quotes the name for the shell: a space or a quote in it must not split it.
CompilerSet makeprg=nimtor\ --diagnostics=gnu\ -q\ %:S

" Each message is followed by its source line and a caret line; those, and anything
" else the assembler prints, are dropped rather than listed as invalid entries.
CompilerSet errorformat=%f:%l:%c:\ %trror:\ %m,%f:%l:%c:\ %tarning:\ %m,%-G%.%#

let &cpo = s:cpo_save
unlet s:cpo_save
