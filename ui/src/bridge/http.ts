// Transport of browser mode: calls are POSTed to the loopback server with the
// per-launch token; events arrive as server-sent events.
import { EventHandlers, TransportError, type Transport } from './transport';

export const TOKEN_SESSION_KEY = 'pelmora_token';

/**
 * Reads the token from the address once, keeps it for reloads of this tab and
 * takes it out of the address bar so it is not bookmarked or shared.
 */
export function takeToken(win: Window): string | null {
  const fromHash = tokenFromHash(win.location.hash);
  if (fromHash) {
    try {
      win.sessionStorage.setItem(TOKEN_SESSION_KEY, fromHash);
    } catch {
      // Without session storage a reload needs the printed address again.
    }
    const { pathname, search } = win.location;
    win.history.replaceState(win.history.state, '', pathname + search);
    return fromHash;
  }
  try {
    return win.sessionStorage.getItem(TOKEN_SESSION_KEY);
  } catch {
    return null;
  }
}

export function tokenFromHash(hash: string): string | null {
  const params = new URLSearchParams(hash.startsWith('#') ? hash.slice(1) : hash);
  const token = params.get('token');
  return token && token.length > 0 ? token : null;
}

interface InvokeAnswer {
  ok: boolean;
  value?: unknown;
  error?: unknown;
}

function isInvokeAnswer(body: unknown): body is InvokeAnswer {
  return typeof body === 'object' && body !== null && typeof (body as InvokeAnswer).ok === 'boolean';
}

export function createHttpTransport(win: Window, token: string | null): Transport {
  const handlers = new EventHandlers();
  const subscribed = new Set<string>();
  let source: EventSource | null = null;

  // Opened at once so events of a call made right after start are not missed
  // while the stream connects.
  if (token && typeof EventSource === 'function') {
    source = new EventSource(`/api/events?token=${encodeURIComponent(token)}`);
  }

  function subscribe(event: string) {
    if (!source || subscribed.has(event)) return;
    subscribed.add(event);
    source.addEventListener(event, (message) => {
      const data = (message as MessageEvent<string>).data;
      let payload: unknown = null;
      try {
        payload = data === undefined || data === '' ? null : JSON.parse(data);
      } catch {
        console.error(`Malformed payload for event "${event}"`);
        return;
      }
      handlers.emit(event, payload);
    });
  }

  // What every call to the server shares: the token, and the refusals that
  // mean the native side cannot be used from this page at all.
  async function send(
    url: string,
    init: { method?: string; headers?: Record<string, string>; body?: string } = {},
  ): Promise<Response> {
    if (!token) {
      throw new TransportError(
        'No access token: open Pelmora with the address that "pelmora serve" printed.',
      );
    }
    let response: Response;
    try {
      response = await win.fetch(url, { ...init, headers: { ...init.headers, 'X-Pelmora-Token': token } });
    } catch (error) {
      throw new TransportError(`Could not reach Pelmora's native side: ${String(error)}`);
    }
    if (response.status === 403) {
      throw new TransportError(
        'Access refused: this address is out of date. Open the one that "pelmora serve" printed.',
      );
    }
    return response;
  }

  async function answerBody(response: Response): Promise<InvokeAnswer> {
    let body: unknown;
    try {
      body = await response.json();
    } catch {
      throw new TransportError(`Unexpected answer from Pelmora (HTTP ${response.status})`);
    }
    if (!isInvokeAnswer(body)) {
      throw new TransportError(`Unexpected answer from Pelmora (HTTP ${response.status})`);
    }
    return body;
  }

  function unexpected(response: Response, body: InvokeAnswer): TransportError {
    const detail = typeof body.error === 'string' ? `: ${body.error}` : '';
    return new TransportError(`Unexpected answer from Pelmora (HTTP ${response.status})${detail}`);
  }

  return {
    kind: 'http',
    async invoke(cmd, args) {
      const response = await send(`/api/invoke/${cmd}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(args),
      });
      const body = await answerBody(response);
      if (!response.ok) throw unexpected(response, body);
      if (body.ok) return body.value ?? null;
      throw typeof body.error === 'string' ? body.error : String(body.error);
    },
    async picture(path) {
      const response = await send(`/api/preview?path=${encodeURIComponent(path)}`);
      if (response.ok) return response.blob();
      const body = await answerBody(response);
      // The file's own trouble (gone, a folder, unreadable) reads like the
      // command's error; anything else is the transport's.
      if (response.status === 404 && typeof body.error === 'string') throw body.error;
      throw unexpected(response, body);
    },
    listen(event, handler) {
      subscribe(event);
      return handlers.add(event, handler);
    },
  };
}
