// SPDX-License-Identifier: MIT
// The built site served as any static web server would, on a loopback
// port that is free at the time (or a given one, to serve the same site
// again after a while away). It serves files under its folder only,
// and keeps a list of what was asked for.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

export async function serveSite(folder, { port = 0 } = {}) {
  const root = fs.realpathSync(folder);
  const requests = [];
  const server = http.createServer((request, response) => {
    const answer = (status, body = '', type = 'text/plain; charset=utf-8') => {
      requests.push({ url: request.url, status });
      response.writeHead(status, { 'content-type': type, 'cache-control': 'no-store' });
      response.end(request.method === 'HEAD' ? undefined : body);
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') return answer(405, 'method not allowed');
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch {
      return answer(400, 'bad request');
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.resolve(root, '.' + name);
    if (!file.startsWith(root + path.sep)) return answer(404, 'not found');
    fs.readFile(file, (error, body) => {
      if (error) return answer(404, 'not found');
      answer(200, body, types[path.extname(file)] || 'application/octet-stream');
    });
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  const address = server.address();
  return {
    url: `http://127.0.0.1:${address.port}/`,
    port: address.port,
    requests,
    // Gone at once, open connections and all, as a server taken away.
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}
