// Browser mode is a loopback service that can delete files: requests without
// the token, for another Host or from another Origin are refused, malformed
// bodies are rejected, and none of them changes anything.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { invoke, request, startServer } from '../lib/harness.mjs';

test('refused requests answer 4xx and change nothing', async (t) => {
  const server = await startServer(t);
  // Each request below would switch debug logging on if it got through.
  const switchFile = path.join(server.home, '.config/pelmora/debug_logging');
  const token = { 'X-Pelmora-Token': server.token };
  const refusals = [
    ['no token', {}],
    ['a wrong token', { 'X-Pelmora-Token': 'f'.repeat(64) }],
    ['a foreign Origin', { ...token, Origin: 'https://evil.example' }],
    ['another local Origin', { ...token, Origin: 'http://127.0.0.1:1' }],
    ['a foreign Host (DNS rebinding)', { ...token, Host: `evil.example:${server.port}` }],
  ];
  for (const [what, headers] of refusals) {
    const res = await invoke(server, 'set_debug_logging', { enabled: true }, headers);
    assert.equal(res.status, 403, what);
    assert.equal(res.json?.ok, false, what);
    assert.match(res.json.error, /^Forbidden/, what);
  }
  for (const body of ['{"enabled": true', 'enabled=true', '[true]']) {
    const res = await invoke(server, 'set_debug_logging', body);
    assert.equal(res.status, 400, body);
    assert.equal(res.json?.ok, false, body);
  }
  assert.equal(existsSync(switchFile), false, 'a refused request changed something');

  const events = await request(server.port, { path: '/api/events' });
  assert.equal(events.status, 403);

  // The page's own request, from the server's origin with the token, works.
  const ok = await invoke(server, 'set_debug_logging', { enabled: true }, { ...token, Origin: server.origin });
  assert.equal(ok.status, 200);
  assert.deepEqual(ok.json, { ok: true, value: null });
  assert.equal(existsSync(switchFile), true);
});

test('the shell answers its own calls and unknown names', async (t) => {
  const server = await startServer(t);
  assert.deepEqual((await invoke(server, 'plugin:app|version')).json, { ok: true, value: '1.1.0' });
  assert.deepEqual((await invoke(server, 'no_such_command')).json, {
    ok: false,
    error: 'command no_such_command not found',
  });
  const refused = await invoke(server, 'plugin:opener|open_url', { url: 'file:///etc/passwd' });
  assert.equal(refused.json.ok, false);
});

test('without a display, pelmora says so and serves the interface instead', async (t) => {
  const server = await startServer(t, { args: [], env: { DISPLAY: undefined, WAYLAND_DISPLAY: undefined } });
  assert.match(server.output(), /no display could be opened; starting browser mode instead/);
  const page = await request(server.port, { path: '/' });
  assert.equal(page.status, 200);
  assert.match(page.text, /<title>Pelmora<\/title>/);
});
