// Selection by the handful in the review lists: everything or nothing of a
// list, a Shift-click range, and where the arrow keys move the focus.

/** The list's paths added to the selection, except those that cannot be chosen. */
export function selectAll(selected: readonly string[], paths: readonly string[], removed: ReadonlySet<string>): string[] {
  const next = new Set(selected);
  for (const path of paths) if (!removed.has(path)) next.add(path);
  return [...next];
}

/** The selection without any of the list's paths. */
export function selectNone(selected: readonly string[], paths: readonly string[]): string[] {
  const own = new Set(paths);
  return selected.filter((path) => !own.has(path));
}

/**
 * The rows from the anchor (the row clicked before) to the target, both
 * included and in the order shown, all set to the anchor's state.
 */
export function selectRange(
  selected: readonly string[],
  ordered: readonly string[],
  anchor: string,
  target: string,
  removed: ReadonlySet<string>,
): string[] {
  const from = ordered.indexOf(anchor);
  const to = ordered.indexOf(target);
  if (from < 0 || to < 0) return [...selected];
  const span = ordered.slice(Math.min(from, to), Math.max(from, to) + 1);
  return selected.includes(anchor) ? selectAll(selected, span, removed) : selectNone(selected, span);
}

const PAGE = 10;

/** The row the focus moves to for a key, or null for keys that do not move it. */
export function movedFocus(key: string, index: number, count: number): number | null {
  if (count === 0) return null;
  switch (key) {
    case 'ArrowDown':
      return Math.min(index + 1, count - 1);
    case 'ArrowUp':
      return Math.max(index - 1, 0);
    case 'PageDown':
      return Math.min(index + PAGE, count - 1);
    case 'PageUp':
      return Math.max(index - PAGE, 0);
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    default:
      return null;
  }
}
