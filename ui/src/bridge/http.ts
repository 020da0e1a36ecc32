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

  return {
    kind: 'http',
    async invoke(cmd, args) {
      if (!token) {
        throw new TransportError(
          'No access token: open Pelmora with the address that "pelmora serve" printed.',
        );
      }
      let response: Response;
      try {
        response = await win.fetch(`/api/invoke/${cmd}`, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json', 'X-Pelmora-Token': token },
          body: JSON.stringify(args),
        });
      } catch (error) {
        throw new TransportError(`Could not reach Pelmora's native side: ${String(error)}`);
      }
      if (response.status === 403) {
        throw new TransportError(
          'Access refused: this address is out of date. Open the one that "pelmora serve" printed.',
        );
      }
      let body: unknown;
      try {
        body = await response.json();
      } catch {
        throw new TransportError(`Unexpected answer from Pelmora (HTTP ${response.status})`);
      }
      if (!response.ok || !isInvokeAnswer(body)) {
        const detail = isInvokeAnswer(body) && typeof body.error === 'string' ? `: ${body.error}` : '';
        throw new TransportError(`Unexpected answer from Pelmora (HTTP ${response.status})${detail}`);
      }
      if (body.ok) return body.value ?? null;
      throw typeof body.error === 'string' ? body.error : String(body.error);
    },
    listen(event, handler) {
      subscribe(event);
      return handlers.add(event, handler);
    },
  };
}
