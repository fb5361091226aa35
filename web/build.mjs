// Makes the page one self-contained HTML file: the WebAssembly module's code and the
// worker's as strings (the page starts the worker from a Blob of both, and runs the
// module itself too), the examples (programs and lights) as data, and the style and script
// inline, so the file opens from disk with no server.
// Usage: node build.mjs MODULE.js OUT.html
import { build } from 'esbuild';
import { readFileSync, readdirSync, writeFileSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [modulePath, outPath] = process.argv.slice(2);
if (!modulePath || !outPath) {
  console.error('usage: node build.mjs MODULE.js OUT.html');
  process.exit(2);
}

const bundle = async (options) => {
  const result = await build({
    bundle: true, write: false, minify: !process.env.NIMTOR_UNMINIFIED, legalComments: 'none', target: 'es2020',
    logLevel: 'warning', ...options,
  });
  return result.outputFiles[0].text;
};

const moduleCode = readFileSync(modulePath, 'utf8');
const worker = await bundle({ entryPoints: [join(here, 'src/worker.js')], format: 'iife' });

const examplesDir = join(here, '../examples');
const examplesOf = (ext) => readdirSync(examplesDir).filter((f) => f.endsWith(ext)).sort()
  .map((f) => ({ name: f.slice(0, -ext.length), text: readFileSync(join(examplesDir, f), 'utf8') }));
const examples = examplesOf('.src');
const lights = examplesOf('.light');

const virtual = {
  name: 'virtual',
  setup(b) {
    b.onResolve({ filter: /^virtual:/ }, (args) => ({ path: args.path, namespace: 'virtual' }));
    b.onLoad({ filter: /.*/, namespace: 'virtual' }, (args) => ({
      loader: 'json',
      contents: JSON.stringify({ 'virtual:examples': examples, 'virtual:lights': lights, 'virtual:module-source': moduleCode,
        'virtual:worker-source': worker }[args.path]),
    }));
  },
};
const script = await bundle({ entryPoints: [join(here, 'src/main.js')], format: 'iife', plugins: [virtual] });
const style = await bundle({ entryPoints: [join(here, 'src/style.css')] });

// Inline code must not close its element or open an HTML comment early.
for (const [what, text, closing] of [['script', script, /<\/script|<!--/i], ['style', style, /<\/style/i]]) {
  if (closing.test(text)) {
    console.error(`build.mjs: the ${what} holds text that would end it inside the page`);
    process.exit(1);
  }
}

const page = readFileSync(join(here, 'src/page.html'), 'utf8')
  .replace('<!-- STYLE -->', () => `<style>${style}</style>`)
  .replace('<!-- SCRIPT -->', () => `<script>${script}</script>`);
mkdirSync(dirname(outPath), { recursive: true });
writeFileSync(outPath, page);
console.log(`${outPath}: ${page.length} bytes`);
