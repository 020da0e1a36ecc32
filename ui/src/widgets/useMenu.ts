import { useEffect, useRef, useState, type KeyboardEvent } from 'react';

/**
 * A button that opens a menu of `count` entries: the first entry (or
 * `initial`) takes the focus when it opens, the arrow keys, Home and End move
 * round the entries, Escape and Tab close it back onto the button, and a mouse
 * press outside closes it.
 */
export function useMenu(count: number, initial = 0) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const items = useRef<Array<HTMLButtonElement | null>>([]);
  const first = useRef(initial);
  first.current = initial;

  useEffect(() => {
    if (!open) return;
    items.current[first.current]?.focus();
    const close = (event: MouseEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', close);
    return () => document.removeEventListener('mousedown', close);
  }, [open]);

  const closeMenu = () => {
    setOpen(false);
    trigger.current?.focus();
  };

  const onMenuKey = (event: KeyboardEvent) => {
    const at = items.current.findIndex((item) => item === document.activeElement);
    const move = (index: number) => {
      event.preventDefault();
      items.current[(index + count) % count]?.focus();
    };
    if (event.key === 'ArrowDown') move(at + 1);
    else if (event.key === 'ArrowUp') move(at - 1);
    else if (event.key === 'Home') move(0);
    else if (event.key === 'End') move(count - 1);
    else if (event.key === 'Escape' || event.key === 'Tab') {
      event.preventDefault();
      closeMenu();
    }
  };

  const onTriggerKey = (event: KeyboardEvent) => {
    if ((event.key === 'ArrowDown' || event.key === 'ArrowUp') && !open) {
      event.preventDefault();
      setOpen(true);
    }
  };

  const itemRef = (index: number) => (item: HTMLButtonElement | null) => {
    items.current[index] = item;
  };

  return { open, setOpen, root, trigger, itemRef, onMenuKey, onTriggerKey, closeMenu };
}
