// What a transport must offer; the bridge picks one at start and nothing else
// in the interface sees which.

export type EventHandler = (payload: unknown) => void;

export interface Transport {
  readonly kind: 'desktop' | 'http';
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: EventHandler): () => void;
  /**
   * A picture file's bytes, where the transport can carry them as they are;
   * rejects like a command (the error string) when the file cannot be read.
   */
  picture?(path: string): Promise<Blob>;
}

/**
 * The native side could not be reached at all (as opposed to a command that
 * answered with its own error string). Start-up shows these instead of
 * carrying on as if a command had merely said no.
 */
export class TransportError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'TransportError';
  }
}

/** Turns whatever a failed call rejected with into the text to show or log. */
export function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  try {
    return JSON.stringify(error) ?? String(error);
  } catch {
    return String(error);
  }
}

/** Handlers per event name; shared by both transports. */
export class EventHandlers {
  private readonly byName = new Map<string, Set<EventHandler>>();

  add(event: string, handler: EventHandler): () => void {
    let set = this.byName.get(event);
    if (!set) {
      set = new Set();
      this.byName.set(event, set);
    }
    set.add(handler);
    return () => {
      this.byName.get(event)?.delete(handler);
    };
  }

  has(event: string): boolean {
    return (this.byName.get(event)?.size ?? 0) > 0;
  }

  emit(event: string, payload: unknown): void {
    const set = this.byName.get(event);
    if (!set) return;
    // A copy, so a handler that unlistens while running does not disturb the walk.
    for (const handler of [...set]) {
      try {
        handler(payload);
      } catch (error) {
        console.error(`Event handler for "${event}" failed:`, error);
      }
    }
  }
}

// Command names are fixed identifiers; anything else never leaves the page.
const COMMAND_NAME = /^[A-Za-z0-9_]+(?::[A-Za-z0-9_]+\|[A-Za-z0-9_]+)?$/;

export function isValidCommandName(cmd: string): boolean {
  return COMMAND_NAME.test(cmd);
}

/** Only web and mail addresses are handed to the system opener. */
export function isOpenableUrl(url: string): boolean {
  try {
    return ['http:', 'https:', 'mailto:'].includes(new URL(url).protocol);
  } catch {
    return false;
  }
}
