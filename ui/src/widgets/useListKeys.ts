import { useRef, useState, type KeyboardEvent, type MouseEvent } from 'react';
import { movedFocus } from '../review/listSelection';

export interface ListKeyOptions {
  /** Enter on a row (the row's own action, such as showing its details). */
  open?: (path: string, index: number) => void;
}

/**
 * Keyboard and Shift-click use of a list of rows. One row is in the tab order
 * (the one focused last); the arrow keys, Home, End and the page keys move
 * the focus, Space toggles the focused row, Left and Right step through the
 * row's own controls (which are out of the tab order), and a Shift-click sets
 * the rows from the one clicked before to the clicked one. `focusRow` brings
 * a row into view first, as a long list draws only what is in view.
 */
export function useListKeys(
  paths: readonly string[],
  toggle: (path: string) => void,
  range: (anchor: string, target: string) => void,
  focusRow: (index: number) => void,
  { open }: ListKeyOptions = {},
) {
  const [focused, setFocused] = useState(0);
  const anchor = useRef<string | null>(null);
  const tabbable = Math.min(focused, paths.length - 1);

  return (path: string, index: number) => ({
    tabIndex: index === tabbable ? 0 : -1,
    role: 'listitem',
    'aria-setsize': paths.length,
    'aria-posinset': index + 1,
    onFocus: () => setFocused(index),
    // Shift-click would otherwise select the text between the rows (and,
    // kept from doing so, no longer moves the focus by itself).
    onMouseDown: (event: MouseEvent<HTMLElement>) => {
      if (!event.shiftKey) return;
      event.preventDefault();
      event.currentTarget.focus();
    },
    onClick: (event: MouseEvent) => {
      if (event.shiftKey && anchor.current !== null && anchor.current !== path) range(anchor.current, path);
      else toggle(path);
      anchor.current = path;
    },
    onKeyDown: (event: KeyboardEvent<HTMLElement>) => {
      if (event.altKey || event.ctrlKey || event.metaKey) return;
      const onRow = event.target === event.currentTarget;
      // The row's own controls handle their Space and Enter themselves.
      if (onRow && event.key === ' ') {
        event.preventDefault();
        toggle(path);
        anchor.current = path;
        return;
      }
      if (onRow && event.key === 'Enter' && open) {
        event.preventDefault();
        open(path, index);
        return;
      }
      if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
        const stops = [event.currentTarget, ...event.currentTarget.querySelectorAll<HTMLElement>('input, button')];
        const at = stops.indexOf(event.target as HTMLElement);
        const next = stops[at + (event.key === 'ArrowRight' ? 1 : -1)];
        if (at < 0 || !next) return;
        event.preventDefault();
        next.focus();
        return;
      }
      const next = movedFocus(event.key, index, paths.length);
      if (next === null) return;
      event.preventDefault();
      focusRow(next);
    },
  });
}
