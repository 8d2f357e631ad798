// Finishes the web page once emscripten has written the game's files into the site folder:
//   node finish_web_page.mjs PAGE_DIR SITE_DIR PICTURES_DIR
// - index.html from PAGE_DIR with each download's size written in, for the loading bar;
// - manifest.webmanifest from PAGE_DIR with its screenshots copied from PICTURES_DIR (the
//   README's pictures) into SITE_DIR/screenshots and their sizes written in;
// - beside every file of the site that compresses, a .gz and a .br copy (a server sends the
//   one the browser accepts: `make serve` does).
import { copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { basename, join } from "node:path";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

const [pageDir, siteDir, picturesDir] = process.argv.slice(2);
if (!pageDir || !siteDir || !picturesDir) {
  console.error("usage: node finish_web_page.mjs PAGE_DIR SITE_DIR PICTURES_DIR");
  process.exit(2);
}

function fail(message) {
  console.error(`finish_web_page: ${message}`);
  process.exit(1);
}

// The size of a PNG from its header.
function pngSize(file) {
  const b = readFileSync(file);
  if (b.length < 24 || b.toString("latin1", 1, 4) !== "PNG" || b.toString("latin1", 12, 16) !== "IHDR")
    fail(`${file} is not a PNG`);
  return `${b.readUInt32BE(16)}x${b.readUInt32BE(20)}`;
}

const downloads = ["crowdhop.js", "crowdhop.wasm", "crowdhop.data"];
const sizes = {};
for (const f of downloads) sizes[f] = statSync(join(siteDir, f)).size;
const page = readFileSync(join(pageDir, "index.html"), "utf8");
const marker = "{/*@FILE_SIZES@*/}";
if (!page.includes(marker)) fail(`index.html has no ${marker}`);
writeFileSync(join(siteDir, "index.html"), page.replace(marker, JSON.stringify(sizes)));

const manifest = JSON.parse(readFileSync(join(pageDir, "manifest.webmanifest"), "utf8"));
mkdirSync(join(siteDir, "screenshots"), { recursive: true });
for (const shot of manifest.screenshots || []) {
  const from = join(picturesDir, basename(shot.src));
  copyFileSync(from, join(siteDir, "screenshots", basename(shot.src)));
  shot.src = `screenshots/${basename(shot.src)}`;
  shot.sizes = pngSize(from);
}
writeFileSync(join(siteDir, "manifest.webmanifest"), JSON.stringify(manifest, null, 2) + "\n");

// Pictures are compressed already; stale copies of files that are gone are removed.
const compressible = /\.(html|js|wasm|data|webmanifest|json|svg|txt)$/;
for (const name of readdirSync(siteDir)) {
  const file = join(siteDir, name);
  if (/\.(gz|br)$/.test(name)) {
    try {
      statSync(file.replace(/\.(gz|br)$/, ""));
    } catch {
      rmSync(file);
    }
    continue;
  }
  if (!compressible.test(name) || !statSync(file).isFile()) continue;
  const raw = readFileSync(file);
  writeFileSync(`${file}.gz`, gzipSync(raw, { level: 9 }));
  writeFileSync(`${file}.br`, brotliCompressSync(raw, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: raw.length },
  }));
}
