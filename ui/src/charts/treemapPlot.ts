// A plotly.js build with the treemap trace only, so the page stays small.
// The global name must exist before plotly's modules load.
import './nodeGlobal';
import Plotly from 'plotly.js/lib/core';
import treemap from 'plotly.js/lib/treemap';
import createPlotlyComponent from 'react-plotly.js/factory';
import { TREEMAP_CONFIG, TREEMAP_LAYOUT, treemapTrace } from './treemapFigure';

/** User-timing mark set when the warm-up has drawn. */
export const TREEMAP_WARM_MARK = 'pelmora:treemap-warm';

Plotly.register([treemap]);

const TreemapPlot = createPlotlyComponent(Plotly);
export default TreemapPlot;

/**
 * Draws a small treemap out of sight once, so that the first real chart
 * finds plotly's code compiled and its page styles in place. Meant for idle
 * time, such as while a scan runs.
 */
export async function warmUp(): Promise<void> {
  const element = document.createElement('div');
  element.setAttribute('aria-hidden', 'true');
  element.style.cssText = 'position:fixed;left:-10000px;top:0;width:400px;height:300px;visibility:hidden;';
  document.body.appendChild(element);
  const tile = (path: string) => ({ name: path, path, display_path: path, size_formatted: '', is_dir: true });
  try {
    // The same trace, layout and fonts as the real chart, so the same paths get warm.
    await Plotly.newPlot(
      element,
      [
        treemapTrace({
          ids: ['/a', '/a/b', '/a/c', '/a/c/d'],
          labels: ['a', 'b', 'c', 'd'],
          parents: ['', '/a', '/a', '/a/c'],
          values: [10, 4, 6, 5],
          colors: ['#3D4250', '#525A6B', '#525A6B', '#4A4E5A'],
          customdata: ['/a', '/a/b', '/a/c', '/a/c/d'].map(tile),
        }),
      ],
      { ...TREEMAP_LAYOUT, autosize: false, width: 400, height: 300 },
      TREEMAP_CONFIG,
    );
  } finally {
    Plotly.purge(element);
    element.remove();
  }
  performance.mark(TREEMAP_WARM_MARK);
}
