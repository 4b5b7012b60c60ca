// What the browser tests stand on: the page's static server on a free loopback port, and
// the browser found on PATH (or named by REVLINE_CHROMIUM).
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

export function findChromium() {
  if (process.env.REVLINE_CHROMIUM) return process.env.REVLINE_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* not this one */ }
  }
  throw new Error('no chromium on PATH (scripts/setup installs Debian\'s; or set REVLINE_CHROMIUM)');
}

// Serves `root` on 127.0.0.1 at a port the server picks; stop() ends it.
export async function startServer(root) {
  const work = mkdtempSync(join(tmpdir(), 'revline-web-test-'));
  const portFile = join(work, 'port');
  const child = spawn(process.execPath, [join(here, '..', 'serve.mjs'), '--root', root, '--host', '127.0.0.1',
    '--port', '0', '--port-file', portFile], { stdio: ['ignore', 'ignore', 'inherit'] });
  for (let i = 0; i < 100 && !existsSync(portFile); i++) await new Promise((r) => setTimeout(r, 50));
  if (!existsSync(portFile)) {
    child.kill();
    throw new Error('the static server did not start');
  }
  const port = Number(readFileSync(portFile, 'utf8'));
  return { port, stop() { child.kill(); rmSync(work, { recursive: true, force: true }); } };
}
