// The explorer's treemap. plotly.js is loaded only when a screen first shows
// one, so start-up does not pay for it.
import { lazy, Suspense, useCallback, useMemo, useRef } from 'react';
import type { TreemapInput } from '../explorer/treemapInput';
import { clickedIndex, TREEMAP_CONFIG, TREEMAP_LAYOUT, treemapTrace } from './treemapFigure';

const TreemapPlot = lazy(() => import('./treemapPlot'));

export interface TreemapChartProps {
  input: TreemapInput;
  /** Id of the level to show; the root when it names no tile. */
  level: string;
  /** A tile was clicked: its index into the input lists. */
  onTileClick: (index: number) => void;
  /** The chart has drawn its first picture. */
  onFirstRender?: () => void;
}

interface GraphElement extends HTMLElement {
  on(event: string, handler: (event: unknown) => unknown): void;
}

export function TreemapChart({ input, level, onTileClick, onFirstRender }: TreemapChartProps) {
  const data = useMemo(() => [treemapTrace(input, level)], [input, level]);
  const clickRef = useRef(onTileClick);
  clickRef.current = onTileClick;
  const firstRef = useRef(onFirstRender);
  firstRef.current = onFirstRender;

  // Attached straight to the chart element once it exists; answering false
  // stops plotly's own zoom, since the level shown is ours to decide.
  const onInitialized = useCallback((_figure: unknown, element: HTMLElement) => {
    (element as GraphElement).on('plotly_treemapclick', (event) => {
      const index = clickedIndex(event);
      if (index !== null) clickRef.current(index);
      return false;
    });
    firstRef.current?.();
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
