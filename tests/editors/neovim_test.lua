-- Run by neovim_test.cpp in `nvim --headless` with editors/neovim on the runtime path:
-- opens a broken program as a user would, and checks what the built-in client shows.
-- Writes "ok" to $NIMTOR_RESULT when every check held; any failure quits with status 1.
local dir = os.getenv('NIMTOR_TEST_DIR')
local failures = {}

local function check(what, got, want)
  if not vim.deep_equal(got, want) then
    table.insert(failures, ('%s:\n  got  %s\n  want %s'):format(what, vim.inspect(got), vim.inspect(want)))
  end
end

local function wait_for(what, condition)
  if not vim.wait(10000, condition, 20) then error('timed out waiting for ' .. what) end
end

local function lines()
  return vim.api.nvim_buf_get_lines(0, 0, -1, false)
end

-- The text of the floating window a request opened, and the window closed.
local function float_text(what)
  local float
  wait_for(what, function()
    for _, win in ipairs(vim.api.nvim_list_wins()) do
      if vim.api.nvim_win_get_config(win).relative ~= '' then
        float = win
        return true
      end
    end
    return false
  end)
  local text = table.concat(vim.api.nvim_buf_get_lines(vim.api.nvim_win_get_buf(float), 0, -1, false), '\n')
  vim.api.nvim_win_close(float, true)
  return text
end

local function diagnostics()
  local out = {}
  for _, d in ipairs(vim.diagnostic.get(0)) do
    table.insert(out, { d.lnum, d.col, d.end_col, d.severity, d.message })
  end
  table.sort(out, function(a, b) return a[1] < b[1] end)
  return out
end

local function run()
  vim.fn.writefile({ 'These are my notes.' }, dir .. '/notes.src')
  -- Line 4 is out of place, 0x80 reads as 0 and lop is no label.
  vim.fn.writefile({
    '.segment main',
    'loop:   set_pwm 0x80',
    '        wait    0.25',
    '  set_pwm 0 ; off',
    '        branch  9, lop',
    '        branch  0, loop',
  }, dir .. '/blink.src')
  require('nimtor').setup({ cmd = { os.getenv('NIMTOR_LSP') } })

  -- A .src file that is no Nimtor program gets neither the filetype nor the server.
  vim.cmd('edit ' .. vim.fn.fnameescape(dir .. '/notes.src'))
  check('filetype of notes.src', vim.bo.filetype ~= 'nimtor', true)
  check('clients of notes.src', #vim.lsp.buf_get_clients(0), 0)

  vim.cmd('edit ' .. vim.fn.fnameescape(dir .. '/blink.src'))
  check('filetype of blink.src', vim.bo.filetype, 'nimtor')
  wait_for('diagnostics', function() return #vim.diagnostic.get(0) > 0 end)
  local E, W = vim.diagnostic.severity.ERROR, vim.diagnostic.severity.WARN
  check('diagnostics', diagnostics(), {
    { 1, 16, 20, W, '"0x80" reads as 0: the language writes hexadecimal numbers with an h, as 80h' },
    { 4, 19, 22, E, 'label not found: no label "lop"; did you mean "loop"?' },
  })

  -- K on wait (01: 16 steps of 1/64 s, 512 ticks) and on its time.
  vim.api.nvim_win_set_cursor(0, { 3, 9 })
  vim.cmd('normal K')
  check('hover on wait', float_text('hover on wait'),
    '**01** `6000` the engine waits 512 ticks (0.25 s), then goes on.')
  vim.api.nvim_win_set_cursor(0, { 3, 17 })
  vim.lsp.buf.hover()
  check('hover on 0.25', float_text('hover on 0.25'),
    '`0.25`: the engine runs 512 ticks = 0.25 s, exactly the time written.')

  -- gd on the label of the last line goes to loop: on line 2.
  vim.api.nvim_win_set_cursor(0, { 6, 21 })
  vim.cmd('normal gd')
  wait_for('definition', function() return vim.api.nvim_win_get_cursor(0)[1] == 2 end)
  check('cursor after gd', vim.api.nvim_win_get_cursor(0), { 2, 0 })

  -- The quick fix on lop, chosen from the list Neovim offers.
  local offered
  vim.ui.select = function(items, opts, choose)
    offered = {}
    for _, item in ipairs(items) do table.insert(offered, (opts.format_item(item))) end
    choose(items[1])
  end
  vim.api.nvim_win_set_cursor(0, { 5, 20 })
  vim.lsp.buf.code_action()
  wait_for('the quick fix', function() return lines()[5] == '        branch  9, loop' end)
  check('quick fixes offered on lop', offered, { 'Write "loop" for "lop"' })
  wait_for('diagnostics after the fix', function() return #vim.diagnostic.get(0) == 1 end)
  check('diagnostics after the fix', diagnostics()[1][1], 1)

  require('nimtor').format()
  check('formatted', lines(), {
    '.segment main',
    'loop:   set_pwm 0x80',
    '        wait    0.25',
    '        set_pwm 0               ; off',
    '        branch  9, loop',
    '        branch  0, loop',
  })
end

local ok, err = xpcall(run, debug.traceback)
if not ok then table.insert(failures, err) end
if #failures > 0 then
  io.stderr:write(table.concat(failures, '\n') .. '\n')
  vim.cmd('cquit 1')
end
vim.fn.writefile({ 'ok' }, os.getenv('NIMTOR_RESULT'))
vim.cmd('qall!')
