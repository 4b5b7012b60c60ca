// A small static file server for the browser build: `node web/serve.mjs --root build-web/www
// [--host 127.0.0.1] [--port 0] [--port-file FILE]`. Loopback unless told otherwise; files
// only from under the root; the types a browser needs for the page, wasm and the manifest.
import { createServer } from 'node:http';
import { createReadStream, promises as fs, writeFileSync } from 'node:fs';
import { extname, join, normalize, resolve, sep } from 'node:path';

const options = { root: 'build-web/www', host: '127.0.0.1', port: '0', 'port-file': '' };
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, '');
  if (!(name in options) || i + 1 >= process.argv.length) {
    console.error(`serve: unknown or incomplete option ${process.argv[i]}`);
    process.exit(2);
  }
  options[name] = process.argv[i + 1];
}
const root = resolve(options.root);
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.svg': 'image/svg+xml', '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};

const server = createServer(async (request, response) => {
  try {
    const path = decodeURIComponent(new URL(request.url, 'http://local').pathname);
    const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
    if (file !== root && !file.startsWith(root + sep)) throw Object.assign(new Error('outside'), { code: 'ENOENT' });
    const stat = await fs.stat(file);
    if (!stat.isFile()) throw Object.assign(new Error('not a file'), { code: 'ENOENT' });
    response.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream',
      'Content-Length': stat.size, 'Cache-Control': 'no-cache' });
    if (request.method === 'HEAD') return response.end();
    createReadStream(file).pipe(response);
  } catch (e) {
    response.writeHead(e.code === 'ENOENT' || e instanceof URIError ? 404 : 500, { 'Content-Type': 'text/plain' });
    response.end(e.code === 'ENOENT' ? 'not found\n' : 'error\n');
  }
});
server.listen(Number(options.port), options.host, () => {
  const { port } = server.address();
  if (options['port-file']) writeFileSync(options['port-file'], String(port));
  console.log(`serving ${root} on http://${options.host.includes(':') ? `[${options.host}]` : options.host}:${port}/`);
});
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => server.close(() => process.exit(0)));
