// Transport inside the desktop window: calls go through the web view's script
// message handler; the shell answers and sends events by evaluating the two
// global functions installed here.
import { EventHandlers, TransportError, type Transport } from './transport';

interface MessageHandler {
  postMessage(message: string): void;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { pelmora?: MessageHandler } };
    __pelmoraResolve?: (id: number, ok: boolean, value: unknown) => void;
    __pelmoraEmit?: (name: string, payload: unknown) => void;
  }
}

interface Pending {
  resolve: (value: unknown) => void;
  reject: (reason: unknown) => void;
}

export function desktopHandler(win: Window): MessageHandler | undefined {
  return win.webkit?.messageHandlers?.pelmora;
}

export function createDesktopTransport(win: Window, handler: MessageHandler): Transport {
  const pending = new Map<number, Pending>();
  const handlers = new EventHandlers();
  let nextId = 1;

  win.__pelmoraResolve = (id, ok, value) => {
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    if (ok) call.resolve(value ?? null);
    else call.reject(typeof value === 'string' ? value : String(value));
  };
  win.__pelmoraEmit = (name, payload) => handlers.emit(name, payload);

  return {
    kind: 'desktop',
    invoke(cmd, args) {
      return new Promise((resolve, reject) => {
        const id = nextId++;
        pending.set(id, { resolve, reject });
        try {
          handler.postMessage(JSON.stringify({ id, cmd, args }));
        } catch (error) {
          pending.delete(id);
          reject(new TransportError(`Could not reach Pelmora's native side: ${String(error)}`));
        }
      });
    },
    listen(event, handler) {
      return handlers.add(event, handler);
    },
  };
}
