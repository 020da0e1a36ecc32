// The explorer's treemap. plotly.js is loaded only when a screen first shows
// one, so start-up does not pay for it.
import { lazy, Suspense, useCallback, useMemo, useRef } from 'react';
import type { TreemapView } from '../explorer/treemapView';
import { clickedId, TREEMAP_CONFIG, TREEMAP_LAYOUT, treemapTrace } from './treemapFigure';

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
}

interface GraphElement extends HTMLElement {
  on(event: string, handler: (event: unknown) => unknown): void;
}

export function TreemapChart({ view, onTileClick, onTileHover }: TreemapChartProps) {
  const data = useMemo(() => [treemapTrace(view)], [view]);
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
    performance.mark(TREEMAP_DRAWN_MARK);
  }, []);

  return (
    <Suspense fallback={<div className="spinner treemap-spinner" role="status" aria-label="Loading chart" />}>
      <TreemapPlot
        data={data}
        layout={TREEMAP_LAYOUT}
        config={TREEMAP_CONFIG}
        useResizeHandler
        style={{ width: '100%', height: '100%' }}
        onInitialized={onInitialized}
      />
    </Suspense>
  );
}
