// A static host for the update and dead-network tests: serves one directory
// with the caching headers of a chosen policy, switches to another directory
// at once (a deployment), can stop answering while still accepting
// connections, can answer some paths its own way (another type, an error,
// other bytes), and logs the paths asked for.
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { Socket } from 'node:net';
import { readFileSync, statSync } from 'node:fs';
import { extname, join } from 'node:path';

// What static hosts send: Last-Modified alone (Python's server, many
// defaults), a freshness lifetime, or a revalidation on every use.
export type CachePolicy = 'Last-Modified only' | 'max-age=86400' | 'no-cache';

const kTypes: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.jpg': 'image/jpeg',
};

// Answers a request for a file of the served directory its own way: its
// bytes (null where there is no such file) and the headers the host would
// send with them.
export type Answer = (
  file: Buffer | null,
  headers: Record<string, string>,
  response: ServerResponse,
  request: IncomingMessage,
) => void;

export interface StaticHost {
  url: string;
  // Paths asked for, in order.
  requests: string[];
  deploy(root: string): void;
  // Accepts connections from now on but never answers.
  hang(): void;
  // Never answers requests for this path (a look for a new worker that
  // stalls), logging them still.
  stall(path: string): void;
  // Answers the paths that match its own way from now on; null: as a host does.
  answer(paths: RegExp, answer: Answer | null): void;
  stop(): Promise<void>;
}

export async function startHost(root: string, policy: CachePolicy): Promise<StaticHost> {
  let served = root;
  let hanging = false;
  const stalled = new Set<string>();
  const answers = new Map<string, [RegExp, Answer]>();
  const requests: string[] = [];
  const sockets = new Set<Socket>();

  function answer(request: IncomingMessage, response: ServerResponse): void {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://host').pathname);
    requests.push(path);
    if (hanging || stalled.has(path)) return;
    const file = join(served, path.endsWith('/') ? `${path}index.html` : path);
    let modified: Date | null = null;
    try {
      modified = statSync(file).mtime;
      modified.setMilliseconds(0);
    } catch {
      modified = null;
    }
    const headers: Record<string, string> = { 'Content-Type': kTypes[extname(file)] ?? 'application/octet-stream' };
    if (modified) headers['Last-Modified'] = modified.toUTCString();
    if (policy !== 'Last-Modified only') headers['Cache-Control'] = policy;
    const own = [...answers.values()].find(([paths]) => paths.test(path));
    if (own) {
      own[1](modified ? readFileSync(file) : null, headers, response, request);
      return;
    }
    if (!modified) {
      response.writeHead(404).end();
      return;
    }
    const since = request.headers['if-modified-since'];
    if (since && Date.parse(since) >= modified.getTime()) {
      response.writeHead(304, headers).end();
      return;
    }
    response.writeHead(200, headers).end(readFileSync(file));
  }

  const server = createServer(answer);
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  if (address === null || typeof address === 'string') throw new Error('the host has no port');
  return {
    url: `http://127.0.0.1:${address.port}/`,
    requests,
    deploy: (next) => {
      served = next;
    },
    hang: () => {
      hanging = true;
    },
    stall: (path) => {
      stalled.add(path);
    },
    answer: (paths, answer) => {
      if (answer) answers.set(paths.source, [paths, answer]);
      else answers.delete(paths.source);
    },
    stop: () =>
      new Promise((resolve) => {
        for (const socket of sockets) socket.destroy();
        server.close(() => resolve());
      }),
  };
}
