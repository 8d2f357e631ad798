// A small static file server for the web build.
//   node serve.mjs DIR            serve DIR to the local network on port 8080 (or PORT) and
//                                 print the addresses a phone on the same network can open
// Tests import startServer() and listen on 127.0.0.1 on a free port.
// A file with a compressed copy beside it (FILE.br, FILE.gz, written by the build) is sent as
// that copy when the browser accepts its encoding, brotli first (browsers accept brotli only
// from secure origins, localhost included; a phone on the network gets the gzip copy). Every answer carries an ETag,
// so a browser that asks again (the service worker does, to keep its copy) gets a short "not
// modified" for a file that has not changed.
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { networkInterfaces } from "node:os";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".svg": "image/svg+xml",
  ".png": "image/png",
};

// The encodings a request accepts, from its Accept-Encoding header (q=0 refuses one).
function accepted(header) {
  const out = new Set();
  for (const part of String(header || "").split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    if (name && !(q && Number(q.slice(2)) === 0)) out.add(name);
  }
  return out;
}

const SUFFIXES = { br: ".br", gzip: ".gz" };

// The copy of a file to send: a compressed one the request accepts (among the server's
// encodings, in their order), else the file itself.
async function pick(file, acceptEncoding, encodings) {
  const ok = accepted(acceptEncoding);
  const raw = await stat(file);
  for (const encoding of encodings) {
    const suffix = SUFFIXES[encoding];
    if (!suffix || !ok.has(encoding)) continue;
    try {
      // A copy older than its file is stale (the file was replaced by hand): never sent.
      const info = await stat(file + suffix);
      if (info.isFile() && info.mtimeMs >= raw.mtimeMs) return { path: file + suffix, encoding, info };
    } catch {}
  }
  return { path: file, encoding: null, info: raw };
}

// `encodings` lists the compressed copies the server may send, preferred first ([] sends every
// file as it is: the benchmark compares them). `isolated` makes the pages cross-origin isolated,
// whose clock (performance.now) counts in microseconds instead of tenths of a millisecond: the
// benchmark page's.
export function startServer(dir, { host = "127.0.0.1", port = 0, encodings = ["br", "gzip"],
                                   isolated = false } = {}) {
  const root = resolve(dir);
  const server = createServer(async (req, res) => {
    try {
      let path = decodeURIComponent(new URL(req.url, "http://x").pathname);
      if (path.endsWith("/")) path += "index.html";
      const file = normalize(join(root, path));
      if (file !== root && !file.startsWith(root + sep)) throw new Error("outside");
      if (!(await stat(file)).isFile()) throw new Error("not a file");
      const chosen = await pick(file, req.headers["accept-encoding"], encodings);
      const etag = `"${chosen.info.size.toString(36)}-${Math.floor(chosen.info.mtimeMs).toString(36)}` +
                   `${chosen.encoding ? "-" + chosen.encoding : ""}"`;
      const headers = {
        "Content-Type": TYPES[extname(file)] || "application/octet-stream",
        "Cache-Control": "no-cache",
        "ETag": etag,
        "Vary": "Accept-Encoding",
      };
      if (chosen.encoding) headers["Content-Encoding"] = chosen.encoding;
      if (isolated) {
        headers["Cross-Origin-Opener-Policy"] = "same-origin";
        headers["Cross-Origin-Embedder-Policy"] = "require-corp";
      }
      if (req.headers["if-none-match"] === etag) {
        res.writeHead(304, headers);
        res.end();
        return;
      }
      const body = await readFile(chosen.path);
      headers["Content-Length"] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === "HEAD" ? undefined : body);
    } catch {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not found\n");
    }
  });
  return new Promise((ok, fail) => {
    server.once("error", fail);
    server.listen(port, host, () => ok(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const dir = process.argv[2] || "build/web";
  const port = Number(process.env.PORT || 8080);
  const server = await startServer(dir, { host: "0.0.0.0", port });
  const { port: bound } = server.address();
  console.log(`serving ${dir} on port ${bound}; open on a phone on the same network:`);
  for (const list of Object.values(networkInterfaces()))
    for (const a of list || [])
      if (a.family === "IPv4" && !a.internal) console.log(`  http://${a.address}:${bound}/`);
  console.log(`  (on this computer: http://127.0.0.1:${bound}/)  Ctrl+C stops`);
}
