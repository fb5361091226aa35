// The program, its name, the run options and the light's keyframes and name in the
// address's fragment, so that a link shares them; a fragment never goes to a server, and
// opening the file needs none.
// The source travels gzipped (`z`), as does the light (`l`, when there is one): the CRC
// tells a link cut short or changed on the way from the program. Links of the first form
// (`src`, the UTF-8 bytes themselves) still open. Either way the bytes come back exactly:
// a byte order mark, NULs, any text.
export const longestFragment = 64 * 1024;
// What a link may unpack to: a few bytes of gzip can stand for gigabytes.
const longestUnpacked = 16 * 1024 * 1024;

const encoder = new TextEncoder();
// ignoreBOM: a byte order mark is the source's, as nimtor reads it, not the decoder's.
const strictDecoder = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

function toBase64Url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error('not base64url');
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

async function gzip(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

async function gunzip(packed) {
  const reader = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip')).getReader();
  const chunks = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > longestUnpacked) {
      await reader.cancel();
      throw new Error('too long');
    }
    chunks.push(value);
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

async function packed(text) {
  return toBase64Url(await gzip(encoder.encode(text)));
}

// The text `packed` made of `value`; throws the reason it cannot be had.
async function unpacked(value) {
  return strictDecoder.decode(await gunzip(fromBase64Url(value)));
}

// Why the link's `what` (its program, its light) cannot be had.
function unreadableReason(e, what) {
  return e.message === 'too long'
    ? `the link's ${what} unpacks to more than ${longestUnpacked / (1024 * 1024)} MiB`
    : 'the link is cut short or was changed on the way';
}

// { fragment } for a state, or { tooLong } with the fragment's length when it does not fit.
export async function fragmentOf({ source, name, seconds, rd, triggers, light = '', lightName = '' }) {
  const params = new URLSearchParams();
  params.set('z', await packed(source));
  params.set('name', name);
  params.set('s', String(seconds));
  if (rd !== 0) params.set('rd', String(rd));
  if (triggers.length > 0) params.set('t', triggers.join(','));
  if (light !== '') {
    params.set('l', await packed(light));
    params.set('ln', lightName);
  }
  const fragment = '#' + params.toString();
  return fragment.length > longestFragment ? { tooLong: fragment.length } : { fragment };
}

// What a fragment holds; fields it lacks are left out. `unreadable` says why a link's
// program cannot be had, `lightUnreadable` why its light cannot.
export async function stateOf(fragment) {
  const text = fragment.replace(/^#/, '');
  if (text === '') return {};
  const params = new URLSearchParams(text);
  const state = {};
  for (const [key, field] of [['name', 'name'], ['s', 'seconds'], ['rd', 'rd'], ['t', 'triggers'], ['ln', 'lightName']]) {
    if (params.has(key)) state[field] = params.get(key);
  }
  if (params.has('l')) {
    try {
      state.light = await unpacked(params.get('l'));
    } catch (e) {
      state.lightUnreadable = unreadableReason(e, 'light');
    }
  }
  if (!params.has('z') && !params.has('src')) {
    state.unreadable = 'the link holds no program';
    return state;
  }
  try {
    state.source = params.has('z') ? await unpacked(params.get('z')) : strictDecoder.decode(fromBase64Url(params.get('src')));
  } catch (e) {
    state.unreadable = unreadableReason(e, 'program');
  }
  return state;
}
