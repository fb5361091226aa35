// The program, its name and the run options in the address's fragment, so that a link
// shares them; a fragment never goes to a server, and opening the file needs none.
// The source travels as base64url of its UTF-8 bytes: any text, NULs included, comes back
// exactly.
export const longestLinkedSource = 32 * 1024;

function toBase64Url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

// The fragment for a state, or null when the source is too long for a link.
export function fragmentOf({ source, name, seconds, rd, triggers }) {
  if (source.length > longestLinkedSource) return null;
  const params = new URLSearchParams();
  params.set('src', toBase64Url(new TextEncoder().encode(source)));
  params.set('name', name);
  params.set('s', String(seconds));
  if (rd !== 0) params.set('rd', String(rd));
  if (triggers.length > 0) params.set('t', triggers.join(','));
  return '#' + params.toString();
}

// What a fragment holds; fields it lacks or cannot give are left out.
export function stateOf(fragment) {
  const params = new URLSearchParams(fragment.replace(/^#/, ''));
  const state = {};
  if (params.has('src')) {
    try {
      state.source = new TextDecoder().decode(fromBase64Url(params.get('src')));
    } catch {
      state.unreadable = true;
    }
  }
  for (const [key, field] of [['name', 'name'], ['s', 'seconds'], ['rd', 'rd'], ['t', 'triggers']]) {
    if (params.has(key)) state[field] = params.get(key);
  }
  return state;
}
