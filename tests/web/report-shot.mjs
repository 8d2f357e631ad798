// A picture of the balance report as a designer sees it: the page opened from its folder in
// headless Chromium at a desktop size, saved as PNG (the README's picture of the report).
// Usage: node tests/web/report-shot.mjs REPORT/index.html OUT.png [HEIGHT]
import { pathToFileURL } from "node:url";
import { resolve } from "node:path";

import { launch } from "./browser.mjs";

const [page, out, height] = process.argv.slice(2);
if (!page || !out) {
  console.error("usage: node tests/web/report-shot.mjs REPORT/index.html OUT.png [HEIGHT]");
  process.exit(2);
}
const browser = await launch();
try {
  const ctx = await browser.newContext({ viewport: { width: 1240, height: Number(height || 1600) } });
  const tab = await ctx.newPage();
  await tab.goto(pathToFileURL(resolve(page)).href);
  await tab.screenshot({ path: out });
} finally {
  await browser.close();
}
