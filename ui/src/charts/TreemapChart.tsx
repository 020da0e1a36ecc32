// The chart component for the treemap, loaded only when a screen first shows
// one, so start-up does not pay for it.
import { lazy, Suspense, type ComponentProps } from 'react';

const TreemapPlot = lazy(() => import('./treemapPlot'));

export type TreemapChartProps = ComponentProps<typeof TreemapPlot>;

export function TreemapChart(props: TreemapChartProps) {
  return (
    <Suspense fallback={<div className="spinner" role="status" aria-label="Loading chart" />}>
      <TreemapPlot {...props} />
    </Suspense>
  );
}
