import { useRef, useState, type KeyboardEvent, type MouseEvent } from 'react';
import { movedFocus } from '../review/listSelection';

/**
 * Keyboard and Shift-click use of a list of rows. One row is in the tab order
 * (the one focused last); the arrow keys, Home and End move the focus, Space
 * toggles the focused row, and a Shift-click sets the rows from the one
 * clicked before to the clicked one.
 */
export function useListKeys(
  paths: readonly string[],
  toggle: (path: string) => void,
  range: (anchor: string, target: string) => void,
) {
  const [focused, setFocused] = useState(0);
  const anchor = useRef<string | null>(null);
  const rows = useRef(new Map<string, HTMLElement>());
  const tabbable = Math.min(focused, paths.length - 1);

  return (path: string, index: number) => ({
    tabIndex: index === tabbable ? 0 : -1,
    ref: (element: HTMLElement | null) => {
      if (element) rows.current.set(path, element);
      else rows.current.delete(path);
    },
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
    onKeyDown: (event: KeyboardEvent) => {
      // The row's own check box handles its Space itself.
      if (event.key === ' ' && event.target === event.currentTarget) {
        event.preventDefault();
        toggle(path);
        anchor.current = path;
        return;
      }
      const next = movedFocus(event.key, index, paths.length);
      if (next === null) return;
      event.preventDefault();
      const target = paths[next];
      if (target !== undefined) rows.current.get(target)?.focus();
    },
  });
}
