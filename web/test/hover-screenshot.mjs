// Makes docs/playground-hover.png: the page with a program's diagnostics underlined and the
// pointer resting on a ramp's time, whose real duration the tooltip gives. Run after
// web/build.sh: node web/test/hover-screenshot.mjs [OUT.png]
import { join } from 'node:path';
import { launch, openPage, root, setField, setSource } from './support.mjs';

const out = process.argv[2] ?? join(root, 'docs/playground-hover.png');
const source = `; breathe.src - LED 1 breathes in and out
.segment main
        mux_sel 1
loop:   ramp    0.3, 255        ; up
        ramp    1.5, -255       ; down
        wait    0.1
        ld      ra, 0x80
        branch  0, lop
`;

const browser = await launch();
try {
  const page = await openPage(browser.context);
  await page.setViewportSize({ width: 1240, height: 900 });
  await setField(page, '#name', 'breathe');
  await setSource(page, source);
  // The pointer on the first ramp's time, as a user reads what it really takes.
  const line = page.locator('#editor .cm-line', { hasText: 'ramp    0.3' });
  const time = await line.evaluate((element) => {
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const at = node.textContent.indexOf('0.3');
      if (at >= 0) {
        const range = document.createRange();
        range.setStart(node, at + 1);
        range.setEnd(node, at + 2);
        const r = range.getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      }
    }
    throw new Error('no time on the line');
  });
  await page.mouse.move(time.x, time.y);
  await page.locator('.cm-server-hover').waitFor();
  const pane = await page.locator('#source-pane').boundingBox();
  const summary = await page.locator('#summary').boundingBox();
  const top = pane.y;
  await page.screenshot({
    path: out,
    clip: { x: 0, y: top, width: 1240, height: Math.max(summary.y + summary.height, time.y + 200) - top + 40 },
  });
  console.log(`wrote ${out}`);
} finally {
  await browser.close();
}
