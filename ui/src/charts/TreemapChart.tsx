// The explorer's treemap. plotly.js is loaded only when a screen first shows
// one, so start-up does not pay for it.
import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState, type CSSProperties } from 'react';
import type { TreemapView } from '../explorer/treemapView';
import { clickedId, TREEMAP_CONFIG, TREEMAP_LAYOUT, tileElement, treemapTrace } from './treemapFigure';

const loadPlot = () => import('./treemapPlot');
const TreemapPlot = lazy(loadPlot);

let warmed = false;

/**
 * Fetches and warms up the chart code early (while a scan runs), so the
 * result draws without waiting for it.
 */
export function preloadTreemap(): void {
  loadPlot()
    .then(async (module) => {
      if (warmed) return;
      warmed = true;
      await module.warmUp();
    })
    .catch(() => {
      // Loading is tried again when the chart is shown, and fails visibly there.
    });
}

/** User-timing mark set when a chart has drawn its first picture. */
export const TREEMAP_DRAWN_MARK = 'pelmora:treemap-drawn';

export interface TreemapChartProps {
  /** The tiles to draw; its root is the level shown. */
  view: TreemapView;
  /** A tile was clicked: its id. */
  onTileClick: (id: string) => void;
  /** The pointer is over a tile (its id), or over none (null). */
  onTileHover?: (id: string | null) => void;
  /** The tile of the list's row pointed at or focused: outlined. */
  markedId?: string | null;
}

interface GraphElement extends HTMLElement {
  on(event: string, handler: (event: unknown) => unknown): void;
}

/** Where the marked tile lies in the chart's box, or nothing. */
type MarkBox = Pick<CSSProperties, 'left' | 'top' | 'width' | 'height'> | null;

export function TreemapChart({ view, onTileClick, onTileHover, markedId = null }: TreemapChartProps) {
  const data = useMemo(() => [treemapTrace(view)], [view]);
  const box = useRef<HTMLDivElement>(null);
  const graph = useRef<HTMLElement | null>(null);
  const [mark, setMark] = useState<MarkBox>(null);
  const markedRef = useRef(markedId);
  markedRef.current = markedId;

  // An outline drawn over the chart rather than a restyled trace: the chart
  // is not drawn again for each row the pointer or the keyboard passes.
  const placeMark = useCallback(() => {
    const tile = graph.current && markedRef.current !== null ? tileElement(graph.current, markedRef.current) : null;
    if (!tile || !box.current) {
      setMark(null);
      return;
    }
    const outer = box.current.getBoundingClientRect();
    const rect = tile.getBoundingClientRect();
    setMark(
      rect.width > 0 && rect.height > 0
        ? { left: rect.left - outer.left, top: rect.top - outer.top, width: rect.width, height: rect.height }
        : null,
    );
  }, []);
  useEffect(placeMark, [markedId, view, placeMark]);
  const clickRef = useRef(onTileClick);
  clickRef.current = onTileClick;
  const hoverRef = useRef(onTileHover);
  hoverRef.current = onTileHover;

  // Attached straight to the chart element once it exists; answering false
  // stops plotly's own zoom, since the level shown is ours to decide.
  const onInitialized = useCallback((_figure: unknown, element: HTMLElement) => {
    (element as GraphElement).on('plotly_treemapclick', (event) => {
      const id = clickedId(event);
      if (id !== null) clickRef.current(id);
      return false;
    });
    // The list beside the chart marks the entry under the pointer.
    (element as GraphElement).on('plotly_hover', (event) => hoverRef.current?.(clickedId(event)));
    (element as GraphElement).on('plotly_unhover', () => hoverRef.current?.(null));
    // Every drawing (a new level, a resized window) moves the tiles.
    (element as GraphElement).on('plotly_afterplot', () => placeMark());
    graph.current = element;
    placeMark();
    performance.mark(TREEMAP_DRAWN_MARK);
  }, [placeMark]);

  return (
    <Suspense fallback={<div className="spinner treemap-spinner" role="status" aria-label="Loading chart" />}>
      <div className="treemap-box" ref={box}>
        <TreemapPlot
          data={data}
          layout={TREEMAP_LAYOUT}
          config={TREEMAP_CONFIG}
          useResizeHandler
          style={{ width: '100%', height: '100%' }}
          onInitialized={onInitialized}
        />
        {mark && <div className="treemap-tile-mark" style={mark} aria-hidden="true" />}
      </div>
    </Suspense>
  );
}
