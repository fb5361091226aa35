// Starts nimtor-lsp for every Nimtor document: diagnostics, hover, definitions, rename,
// completion, symbols, inlay hints, formatting and quick fixes all come from the server.
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function activate() {
  const command = vscode.workspace.getConfiguration('nimtor').get('server.path') || 'nimtor-lsp';
  client = new LanguageClient(
    'nimtor',
    'Nimtor',
    { command, args: [] },
    { documentSelector: [{ language: 'nimtor' }] },
  );
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
