// A plotly.js build with the treemap trace only, so the page stays small.
// The global name must exist before plotly's modules load.
import './nodeGlobal';
import Plotly from 'plotly.js/lib/core';
import treemap from 'plotly.js/lib/treemap';
import createPlotlyComponent from 'react-plotly.js/factory';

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
  try {
    await Plotly.newPlot(
      element,
      [
        {
          type: 'treemap',
          ids: ['/a', '/a/b', '/a/c', '/a/c/d'],
          labels: ['a', 'b', 'c', 'd'],
          parents: ['', '/a', '/a', '/a/c'],
          values: [10, 4, 6, 5],
          branchvalues: 'total',
          textinfo: 'label',
          pathbar: { visible: false },
        },
      ],
      { margin: { t: 0, l: 0, r: 0, b: 0 }, width: 400, height: 300 },
      { displayModeBar: false, staticPlot: false },
    );
  } finally {
    Plotly.purge(element);
    element.remove();
  }
}
