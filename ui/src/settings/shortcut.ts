// The Settings shortcut inside the page. The desktop window's menu answers
// Ctrl+, with the "show-settings" event; a browser tab (browser mode) has no
// such menu, so the page listens for the same keys itself.

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

/** Ctrl+, (Cmd+, on a Mac keyboard), with no other modifier. */
export function isSettingsShortcut(press: KeyPress): boolean {
  return press.key === ',' && (press.ctrlKey || press.metaKey) && !press.altKey && !press.shiftKey;
}

/** Calls `open` on each Settings shortcut; returns the function that stops listening. */
export function listenForSettingsShortcut(target: Pick<Window, 'addEventListener' | 'removeEventListener'>, open: () => void) {
  const onKey = (event: KeyboardEvent) => {
    if (!isSettingsShortcut(event)) return;
    event.preventDefault();
    open();
  };
  target.addEventListener('keydown', onKey);
  return () => target.removeEventListener('keydown', onKey);
}
