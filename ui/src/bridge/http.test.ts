import { describe, expect, it, vi } from 'vitest';
import { MemoryStorage } from '../testing/memoryStorage';
import { createHttpTransport, takeToken, TOKEN_SESSION_KEY, tokenFromHash } from './http';
import { isOpenableUrl, isValidCommandName, TransportError } from './transport';

function fakeWindow(hash: string, fetch?: typeof globalThis.fetch) {
  const replaced: string[] = [];
  const win = {
    location: { hash, pathname: '/', search: '' },
    history: { state: null, replaceState: (_s: unknown, _t: string, url: string) => void replaced.push(url) },
    sessionStorage: new MemoryStorage(),
    fetch,
  } as unknown as Window;
  return { win, replaced };
}

function answer(status: number, body: unknown): Response {
  return new Response(typeof body === 'string' ? body : JSON.stringify(body), { status });
}

describe('token', () => {
  it('is read from the address once, kept for reloads and removed from the address bar', () => {
    const { win, replaced } = fakeWindow('#token=abc123');
    expect(takeToken(win)).toBe('abc123');
    expect(win.sessionStorage.getItem(TOKEN_SESSION_KEY)).toBe('abc123');
    expect(replaced).toEqual(['/']);

    // A reload: the address has no token any more.
    (win.location as { hash: string }).hash = '';
    expect(takeToken(win)).toBe('abc123');
    expect(replaced).toHaveLength(1);
  });

  it.each([
    ['', null],
    ['#', null],
    ['#token=', null],
    ['#other=1&token=x%2By', 'x+y'],
  ])('hash %s gives %s', (hash, token) => {
    expect(tokenFromHash(hash)).toBe(token);
  });
});

describe('http transport', () => {
  it('posts the arguments with the token and unwraps the answer', async () => {
    const fetch = vi.fn(async () => answer(200, { ok: true, value: { total: 5 } }));
    const transport = createHttpTransport(fakeWindow('', fetch).win, 'tok');
    await expect(transport.invoke('get_disk_info', { a: 1 })).resolves.toEqual({ total: 5 });
    expect(fetch).toHaveBeenCalledWith('/api/invoke/get_disk_info', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Pelmora-Token': 'tok' },
      body: '{"a":1}',
    });
  });

  it('a command error rejects with its text', async () => {
    const fetch = vi.fn(async () => answer(200, { ok: false, error: 'Could not find home directory' }));
    const transport = createHttpTransport(fakeWindow('', fetch).win, 'tok');
    await expect(transport.invoke('scan_junk_files', {})).rejects.toBe('Could not find home directory');
  });

  it.each([
    ['no token', null, async () => answer(200, { ok: true, value: 1 })],
    ['403', 'tok', async () => answer(403, 'forbidden')],
    ['400', 'tok', async () => answer(400, { ok: false, error: 'Malformed JSON body' })],
    ['not JSON', 'tok', async () => answer(200, '<html>')],
    ['network down', 'tok', async () => Promise.reject(new TypeError('Failed to fetch'))],
  ] as const)('%s is a transport failure', async (_name, token, fetch) => {
    const transport = createHttpTransport(fakeWindow('', fetch as typeof globalThis.fetch).win, token);
    await expect(transport.invoke('is_dev_mode', {})).rejects.toBeInstanceOf(TransportError);
  });
});

describe('http transport pictures', () => {
  it('fetches the bytes as they are, with the token and the path as one query value', async () => {
    const bytes = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0, 0xff, 0x26, 0x3d]);
    const fetch = vi.fn(
      async () => new Response(bytes, { status: 200, headers: { 'Content-Type': 'image/png' } }),
    );
    const transport = createHttpTransport(fakeWindow('', fetch).win, 'tok');
    const blob = await transport.picture!('/home/ann/a b&path=/etc/x#1.png');
    expect(new Uint8Array(await blob.arrayBuffer())).toEqual(bytes);
    expect(blob.type).toBe('image/png');
    const [url, init] = fetch.mock.calls[0] as unknown as [string, RequestInit];
    expect(new URL(url, 'http://127.0.0.1').searchParams.getAll('path')).toEqual([
      '/home/ann/a b&path=/etc/x#1.png',
    ]);
    expect(init.headers).toEqual({ 'X-Pelmora-Token': 'tok' });
  });

  it("a file that cannot be read rejects with the command's text", async () => {
    const fetch = vi.fn(async () => answer(404, { ok: false, error: 'File does not exist: /a.png' }));
    const transport = createHttpTransport(fakeWindow('', fetch).win, 'tok');
    await expect(transport.picture!('/a.png')).rejects.toBe('File does not exist: /a.png');
  });

  it.each([
    ['no token', null, async () => answer(200, 'bytes')],
    ['403', 'tok', async () => answer(403, { ok: false, error: 'Forbidden' })],
    ['400', 'tok', async () => answer(400, { ok: false, error: 'Bad request' })],
    ['404 without JSON', 'tok', async () => answer(404, '<html>')],
    ['network down', 'tok', async () => Promise.reject(new TypeError('Failed to fetch'))],
  ] as const)('%s is a transport failure', async (_name, token, fetch) => {
    const transport = createHttpTransport(fakeWindow('', fetch as typeof globalThis.fetch).win, token);
    await expect(transport.picture!('/a.png')).rejects.toBeInstanceOf(TransportError);
  });
});

describe('command names', () => {
  it.each(['scan_junk_files', 'plugin:app|version', 'plugin:opener|open_url', 'plugin:window|start_dragging'])(
    '%s is sent',
    (name) => expect(isValidCommandName(name)).toBe(true),
  );
  it.each(['', '../api', 'a/b', 'x?y=1', 'plugin:app', 'a b', 'plugin:a|b|c'])('%s is refused', (name) =>
    expect(isValidCommandName(name)).toBe(false),
  );
});

describe('openable addresses', () => {
  it.each([
    ['https://pelmora.app/', true],
    ['http://127.0.0.1:8080/x', true],
    ['mailto:support@pelmora.app', true],
    ['file:///etc/passwd', false],
    ['javascript:alert(1)', false],
    ['/home/ann/Downloads', false],
    ['smb://server/share', false],
    ['', false],
  ])('%s -> %s', (url, openable) => {
    expect(isOpenableUrl(url)).toBe(openable);
  });
});
