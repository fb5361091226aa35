-- Neovim's built-in LSP client on nimtor-lsp, for every buffer of filetype nimtor (Neovim 0.7
-- and later). ftplugin/nimtor.lua calls attach(); setup() changes how.
local M = {}

local defaults = {
  -- The server: a program on PATH, or a full path, and its arguments.
  cmd = { 'nimtor-lsp' },
  -- false: ftplugin/nimtor.lua leaves the buffers alone; attach() still works.
  autostart = true,
  -- Buffer-local keys: K hover, gd definition, gr references, <F2> rename, <leader>ca quick
  -- fix, <leader>f format. false maps none.
  keymaps = true,
  -- Called as on_attach(client, bufnr) after the keys are mapped.
  on_attach = nil,
  -- What the client tells the server it can do; Neovim's own default when nil.
  capabilities = nil,
}

local options = vim.deepcopy(defaults)
local client_id = nil
local warned = false

function M.setup(opts)
  options = vim.tbl_deep_extend('force', vim.deepcopy(defaults), opts or {})
  -- A changed command takes effect with the next buffer opened.
  client_id = nil
  warned = false
end

function M.options()
  return options
end

-- Formats the buffer and waits for the edit; the name of the call changed in Neovim 0.8.
function M.format(bufnr)
  bufnr = bufnr or vim.api.nvim_get_current_buf()
  if vim.lsp.buf.format then
    vim.lsp.buf.format({ bufnr = bufnr, name = 'nimtor', timeout_ms = 5000 })
  else
    vim.api.nvim_buf_call(bufnr, function()
      vim.lsp.buf.formatting_sync(nil, 5000)
    end)
  end
end

local function map_keys(bufnr)
  local keys = {
    { 'K', vim.lsp.buf.hover, 'nimtor: hover' },
    { 'gd', vim.lsp.buf.definition, 'nimtor: go to definition' },
    { 'gr', vim.lsp.buf.references, 'nimtor: references' },
    { '<F2>', vim.lsp.buf.rename, 'nimtor: rename' },
    { '<leader>ca', vim.lsp.buf.code_action, 'nimtor: quick fix' },
    { '<leader>f', function() M.format(bufnr) end, 'nimtor: format' },
  }
  for _, k in ipairs(keys) do
    vim.keymap.set('n', k[1], k[2], { buffer = bufnr, desc = k[3] })
  end
end

local function on_attach(client, bufnr)
  -- Completion with CTRL-X CTRL-O (vim.lsp.start sets it itself).
  if not vim.lsp.start then vim.bo[bufnr].omnifunc = 'v:lua.vim.lsp.omnifunc' end
  if options.keymaps then map_keys(bufnr) end
  if options.on_attach then options.on_attach(client, bufnr) end
end

-- Starts the server once and attaches the buffer to it; one server serves every buffer.
function M.attach(bufnr)
  bufnr = (bufnr == nil or bufnr == 0) and vim.api.nvim_get_current_buf() or bufnr
  if vim.fn.executable(options.cmd[1]) ~= 1 then
    if not warned then
      warned = true
      vim.notify(
        ('nimtor: cannot run %s: install nimtor-lsp on your PATH, or give its path with '
          .. "require('nimtor').setup({ cmd = { '/path/to/nimtor-lsp' } })"):format(options.cmd[1]),
        vim.log.levels.WARN
      )
    end
    return nil
  end
  local config = {
    name = 'nimtor',
    cmd = options.cmd,
    -- The server reads each document alone; any folder will do, and one keeps one server.
    root_dir = vim.loop.cwd(),
    capabilities = options.capabilities,
    on_attach = on_attach,
  }
  if vim.lsp.start then
    -- Neovim 0.8 and later.
    client_id = vim.lsp.start(config, {
      bufnr = bufnr,
      reuse_client = function(client, c)
        return client.name == c.name
      end,
    })
    return client_id
  end
  local client = client_id and vim.lsp.get_client_by_id(client_id)
  if client == nil or client.is_stopped() then
    client_id = vim.lsp.start_client(config)
    if client_id == nil then return nil end
  end
  vim.lsp.buf_attach_client(bufnr, client_id)
  return client_id
end

return M
