// A small static file server for the web build.
//   node serve.mjs DIR            serve DIR to the local network on port 8080 (or PORT) and
//                                 print the addresses a phone on the same network can open
// Tests import startServer() and listen on 127.0.0.1 on a free port.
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

export function startServer(dir, { host = "127.0.0.1", port = 0 } = {}) {
  const root = resolve(dir);
  const server = createServer(async (req, res) => {
    try {
      let path = decodeURIComponent(new URL(req.url, "http://x").pathname);
      if (path.endsWith("/")) path += "index.html";
      const file = normalize(join(root, path));
      if (file !== root && !file.startsWith(root + sep)) throw new Error("outside");
      if (!(await stat(file)).isFile()) throw new Error("not a file");
      const body = await readFile(file);
      res.writeHead(200, {
        "Content-Type": TYPES[extname(file)] || "application/octet-stream",
        "Cache-Control": "no-cache",
      });
      res.end(body);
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
