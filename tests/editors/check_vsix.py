"""Checks that a packaged VS Code extension holds what it starts from: its entry point, the
grammar, and the language client it loads at run time (a package without its node_modules
installs but never starts the server)."""
import json
import sys
import zipfile

for vsix in sys.argv[1:]:
    archive = zipfile.ZipFile(vsix)
    names = set(archive.namelist())
    manifest = json.loads(archive.read('extension/package.json'))
    wanted = ['extension/' + manifest['main'].removeprefix('./'),
              'extension/node_modules/vscode-languageclient/package.json']
    wanted += ['extension/' + g['path'].removeprefix('./')
               for g in manifest['contributes']['grammars']]
    missing = [name for name in wanted if name not in names]
    if missing:
        sys.exit(f'{vsix} lacks {", ".join(missing)}')
