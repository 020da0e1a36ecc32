import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { RowHeights } from './rowHeights';
import { rowOffsets, rowWindow, sameWindow, scrollToShow, type RowWindow } from './windowing';

export interface WindowedRows {
  /** On the element that scrolls (the list, or the table around it). */
  scrollRef: (element: HTMLElement | null) => void;
  onScroll: () => void;
  window: RowWindow;
  /** On each drawn row, so its height is known. */
  rowRef: (index: number) => (element: HTMLElement | null) => void;
  /** On the spacer before the rows. */
  startRef: (element: HTMLElement | null) => void;
  /** Scrolls the row into the drawn part of the list and focuses it once drawn. */
  focusRow: (index: number) => void;
  /** The same without moving the focus (a list that keeps it on itself). */
  showRow: (index: number) => void;
}

const OVERSCAN = 8;

function settle(row: HTMLElement, focus: boolean) {
  row.scrollIntoView({ block: 'nearest' });
  if (focus) row.focus({ preventScroll: true });
}

/**
 * Draws only the rows of a long list that are in view. `reset` is the list
 * itself: a new list forgets the heights measured for the old one.
 */
export function useWindowedRows(count: number, estimate: number, reset: unknown): WindowedRows {
  const scroller = useRef<HTMLElement | null>(null);
  const rows = useRef(new Map<number, HTMLElement>());
  const measured = useRef(new RowHeights());
  // Where the first row starts inside the scrolled content (a table's head
  // or the list's padding comes before it).
  const origin = useRef(0);
  const pendingFocus = useRef<number | null>(null);
  const pendingMoves = useRef(true);
  const [heights, setHeights] = useState(0);
  // The view in row coordinates, as last read from the scrolled element.
  const view = useRef({ top: 0, height: 800 });
  const [moves, setMoves] = useState(0);

  const lastReset = useRef(reset);
  if (lastReset.current !== reset) {
    lastReset.current = reset;
    measured.current = new RowHeights(measured.current.typical);
  }

  const offsets = useMemo(
    () => rowOffsets(count, measured.current.typical ?? estimate, measured.current.measured),
    // `heights` counts the measurements that changed something.
    [count, estimate, heights, reset],
  );
  const offsetsRef = useRef(offsets);
  offsetsRef.current = offsets;
  const win = useMemo(
    () => rowWindow(offsets, view.current.top, view.current.height, OVERSCAN),
    // `moves` counts the scrolls that changed the rows to draw.
    [offsets, moves],
  );
  const winRef = useRef(win);
  winRef.current = win;

  // Draws again only when the scroll brings other rows into view.
  const update = useCallback(() => {
    const element = scroller.current;
    view.current = { top: (element?.scrollTop ?? 0) - origin.current, height: element?.clientHeight || 800 };
    const next = rowWindow(offsetsRef.current, view.current.top, view.current.height, OVERSCAN);
    if (!sameWindow(winRef.current, next)) setMoves((n) => n + 1);
  }, []);

  const resize = useRef<ResizeObserver | null>(null);
  const scrollRef = useCallback(
    (element: HTMLElement | null) => {
      resize.current?.disconnect();
      scroller.current = element;
      if (element && typeof ResizeObserver !== 'undefined') {
        resize.current = new ResizeObserver(() => update());
        resize.current.observe(element);
      }
    },
    [update],
  );

  // Heights and the rows' start are read when the browser has laid the rows
  // out anyway (a resize observer), never by forcing a layout while drawing.
  const indexOf = useRef(new WeakMap<Element, number>());
  const spacer = useRef<HTMLElement | null>(null);
  const measure = useCallback((entries: ResizeObserverEntry[]) => {
    let changed = false;
    for (const entry of entries) {
      const index = indexOf.current.get(entry.target);
      if (index === undefined || !entry.target.isConnected) continue;
      const height = entry.borderBoxSize?.[0]?.blockSize ?? (entry.target as HTMLElement).offsetHeight;
      if (height === 0) continue;
      if (measured.current.record(index, height)) changed = true;
    }
    const element = scroller.current;
    if (element && spacer.current?.isConnected) {
      const at = spacer.current.getBoundingClientRect().top - element.getBoundingClientRect().top + element.scrollTop;
      if (Math.abs(at - origin.current) > 0.5) {
        origin.current = at;
        update();
      }
    }
    if (changed) setHeights((n) => n + 1);
  }, [update]);
  const observer = useMemo(() => (typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure)), [measure]);
  useEffect(() => () => observer?.disconnect(), [observer]);

  // One callback per row for as long as it is drawn: a new one on every
  // drawing would detach and attach every row's ref, and a memoised row
  // component would draw again for nothing.
  const rowRefs = useMemo(() => new Map<number, (element: HTMLElement | null) => void>(), [observer]);
  const rowRef = useCallback(
    (index: number) => {
      const known = rowRefs.get(index);
      if (known) return known;
      if (rowRefs.size > 4 * (winRef.current.end - winRef.current.start) + 64) {
        const { start, end } = winRef.current;
        rowRefs.forEach((_, other) => {
          if (other < start || other >= end) rowRefs.delete(other);
        });
      }
      const ref = (element: HTMLElement | null) => {
        if (element) {
          if (rows.current.get(index) !== element) observer?.observe(element);
          rows.current.set(index, element);
          indexOf.current.set(element, index);
        } else if (rows.current.get(index)?.isConnected === false) {
          observer?.unobserve(rows.current.get(index)!);
          rows.current.delete(index);
        }
      };
      rowRefs.set(index, ref);
      return ref;
    },
    [observer, rowRefs],
  );

  /** On the spacer before the rows: where the rows start. */
  const startRef = useCallback(
    (element: HTMLElement | null) => {
      if (spacer.current && spacer.current !== element) observer?.unobserve(spacer.current);
      spacer.current = element;
      if (element) observer?.observe(element);
    },
    [observer],
  );

  // New heights, or a new list: which rows the view needs now.
  useLayoutEffect(() => update(), [offsets, update]);

  // A row asked for by the keyboard is focused once drawn.
  useLayoutEffect(() => {
    rows.current.forEach((row, index) => {
      if (row.isConnected && index < count) return;
      observer?.unobserve(row);
      rows.current.delete(index);
    });
    const wanted = pendingFocus.current;
    const target = wanted === null ? undefined : rows.current.get(wanted);
    if (target?.isConnected) {
      pendingFocus.current = null;
      settle(target, pendingMoves.current);
    }
  });

  const bringIntoView = useCallback(
    (index: number, focus: boolean) => {
      const element = scroller.current;
      if (index < 0 || index >= count) return;
      pendingFocus.current = index;
      pendingMoves.current = focus;
      const drawn = rows.current.get(index);
      if (drawn?.isConnected) {
        settle(drawn, focus);
        pendingFocus.current = null;
        return;
      }
      if (element) {
        const top = element.scrollTop - origin.current;
        const to = scrollToShow(offsetsRef.current, index, top, element.clientHeight);
        if (to !== null) element.scrollTop = to + origin.current;
      }
      update();
    },
    [count, update],
  );
  const focusRow = useCallback((index: number) => bringIntoView(index, true), [bringIntoView]);
  const showRow = useCallback((index: number) => bringIntoView(index, false), [bringIntoView]);

  return { scrollRef, onScroll: update, window: win, rowRef, startRef, focusRow, showRow };
}
