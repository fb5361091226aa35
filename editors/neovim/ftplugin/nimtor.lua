-- Every Nimtor buffer gets the language server, unless setup({ autostart = false }) said no.
local nimtor = require('nimtor')
if nimtor.options().autostart then nimtor.attach(0) end
