// The one way the interface talks to the native side.
import { createDesktopTransport, desktopHandler } from './desktop';
import { createHttpTransport, takeToken } from './http';
import { isOpenableUrl, isValidCommandName, TransportError, type EventHandler, type Transport } from './transport';

export { errorText, TransportError } from './transport';
export type { EventHandler } from './transport';

let transport: Transport | null = null;

function current(): Transport {
  if (!transport) {
    const handler = desktopHandler(window);
    transport = handler
      ? createDesktopTransport(window, handler)
      : createHttpTransport(window, takeToken(window));
  }
  return transport;
}

/** Picks the transport now (reads the browser-mode token from the address). */
export function initBridge(): void {
  current();
}

/** Replaces the transport; for tests that run without a window. */
export function setTransportForTests(next: Transport | null): void {
  transport = next;
}

/**
 * Calls a native command. Resolves with its JSON answer; rejects with the
 * command's error string, or with a TransportError when the native side
 * cannot be reached.
 */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  if (!isValidCommandName(cmd)) {
    return Promise.reject(new TransportError(`Invalid command name: ${cmd}`));
  }
  return current().invoke(cmd, args) as Promise<T>;
}

/** Listens to a named native event; returns the function that stops listening. */
export function listen(event: string, handler: EventHandler): () => void {
  return current().listen(event, handler);
}

export async function getVersion(): Promise<string> {
  const version = await invoke('plugin:app|version');
  if (typeof version !== 'string') throw new TransportError('Unexpected version answer');
  return version;
}

/**
 * A picture file as an address for an <img>. Where the transport carries
 * bytes as they are (browser mode), an object address the caller gives back
 * with releasePicture: the browser starts on the picture at once instead of
 * first decoding a data address a third larger, seconds for a big photo.
 * Elsewhere the data address of `read_image_base64`. Rejects with the error
 * string when the file cannot be read.
 */
export async function readPicture(path: string): Promise<string> {
  const own = current();
  if (own.picture) return URL.createObjectURL(await own.picture(path));
  const answer = await invoke('read_image_base64', { path });
  if (typeof answer !== 'string') throw new TransportError('Unexpected preview answer');
  return answer;
}

/** Frees what readPicture's address holds; the address stops working. */
export function releasePicture(src: string): void {
  if (src.startsWith('blob:')) URL.revokeObjectURL(src);
}

/**
 * True when the page is served to a browser, which may sit on another
 * computer than Pelmora (over a tunnel): what the native side opens appears
 * on Pelmora's computer, not necessarily in front of the user.
 */
export function isBrowserMode(): boolean {
  return current().kind === 'http';
}

/**
 * Opens an http, https or mailto address in the user's browser or mail
 * program: in browser mode a new tab of the browser showing the page.
 */
export async function openUrl(url: string): Promise<void> {
  if (!isOpenableUrl(url)) throw `Only http, https and mailto addresses can be opened: ${url}`;
  if (isBrowserMode()) {
    window.open(url, '_blank', 'noopener,noreferrer');
    return;
  }
  await invoke('plugin:opener|open_url', { url });
}

/** Starts moving the window with the mouse; nothing to move in a browser tab. */
export async function startDragging(): Promise<void> {
  if (current().kind !== 'desktop') return;
  await invoke('plugin:window|start_dragging');
}

/** Dark or light menu bar and dialogs for the window; a browser tab has none. */
export async function setWindowTheme(dark: boolean): Promise<void> {
  if (current().kind !== 'desktop') return;
  try {
    await invoke('plugin:window|set_theme', { dark });
  } catch (error) {
    console.warn('Could not set the window theme:', error);
  }
}

/**
 * Folders are picked in a dialog only in the desktop window: in browser mode
 * the dialog would open on Pelmora's computer, which may not be in front of
 * the user, so the path is typed instead.
 */
export function canChooseFolders(): boolean {
  return current().kind === 'desktop';
}

/**
 * Asks for a folder in the window's own dialog, titled `title`; resolves with
 * its absolute path, or null when the dialog was cancelled.
 */
export async function chooseFolder(title: string): Promise<string | null> {
  const answer = await invoke('plugin:window|choose_folder', { title });
  if (answer !== null && typeof answer !== 'string') throw new TransportError('Unexpected folder answer');
  return answer;
}
