// Elements built from values: text always goes in as text nodes, never as markup, since
// much of what the page shows (names, lines, messages) comes from the program.
export function el(tag, props = {}, ...children) {
  const e = document.createElement(tag);
  for (const [key, value] of Object.entries(props)) {
    if (key === 'class') e.className = value;
    else if (key.startsWith('on')) e.addEventListener(key.slice(2), value);
    else e.setAttribute(key, value);
  }
  e.append(...children);
  return e;
}

// Sets `target[key]` only when the value changes: setting even the same text or value again
// makes the browser lay that part of the page out anew, and a replaced text node above the
// viewport moves the scroll position, which makes the editors measure themselves again.
export function setIfChanged(target, key, value) {
  if (target[key] !== value) target[key] = value;
}

// The same for an attribute.
export function setAttributeIfChanged(element, name, value) {
  if (element.getAttribute(name) !== value) element.setAttribute(name, value);
}

// Brings `list`'s children to one for each of `items`, keeping those it has: `make()` makes
// a new one and `fill(element, item)` sets what it shows. Rows rebuilt at each edit would be
// laid out anew even where they read the same.
export function fillList(list, items, make, fill) {
  const children = list.children;
  items.forEach((item, i) => fill(children[i] ?? list.appendChild(make()), item));
  while (children.length > items.length) children[children.length - 1].remove();
}

export function hex(value, digits = 2) {
  return value.toString(16).toUpperCase().padStart(digits, '0');
}

// Seconds with four decimals, an exact half up, as the simulator's views write them.
export function secondsText(tick, ticksPerSecond) {
  return (tick / ticksPerSecond).toFixed(4);
}
