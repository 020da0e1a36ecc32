// The treemap's plotly figure: one trace from the parallel lists, a bare
// layout, and a chart with no tool bar.
import type { TreemapView } from '../explorer/treemapView';
import { labelColourOn } from './labelColour';

export const HOVER_TEMPLATE =
  '<b>%{customdata.name}</b><br>Size: %{customdata.size_formatted}<br>Path: %{customdata.display_path}<extra></extra>';

/** The view's root is the level shown, so the chart's own level stays at its root. */
export function treemapTrace(view: TreemapView) {
  const labels = view.colors.map(labelColourOn);
  return {
    type: 'treemap',
    ids: view.ids,
    labels: view.labels,
    parents: view.parents,
    values: view.values,
    customdata: view.customdata,
    branchvalues: 'total',
    // The native order already puts the largest first and the small-items tile last.
    sort: false,
    marker: { colors: view.colors, line: { width: 1, color: 'rgba(0, 0, 0, 0.3)' } },
    textinfo: 'label',
    textfont: { color: labels, size: 12 },
    // The hover box takes the tile's colour, so its text follows the tile too.
    hoverlabel: { font: { color: labels } },
    pathbar: { visible: false },
    hovertemplate: HOVER_TEMPLATE,
  };
}

// Not frozen: plotly writes its own bookkeeping into the figure objects.
export const TREEMAP_LAYOUT = {
  margin: { t: 0, l: 0, r: 0, b: 0, pad: 0 },
  paper_bgcolor: 'rgba(0, 0, 0, 0)',
  plot_bgcolor: 'rgba(0, 0, 0, 0)',
  font: { family: 'system-ui, -apple-system, sans-serif', color: '#E5E7EB' },
  autosize: true,
};

export const TREEMAP_CONFIG = {
  displayModeBar: false,
  displaylogo: false,
  responsive: true,
};

/**
 * The id of the tile a click event names. Taken from the event itself, not
 * from a position in the lists, so a click that lands while a new view is
 * being drawn still names the tile under the pointer.
 */
export function clickedId(event: unknown): string | null {
  const id = (event as { points?: Array<{ id?: unknown }> } | null)?.points?.[0]?.id;
  return typeof id === 'string' ? id : null;
}

/** What the chart binds to each tile's element: the tile's id sits in its data. */
interface TileDatum {
  data?: { data?: { id?: unknown } };
}

/**
 * The drawn surface of the tile with this id in a drawn chart, or null when
 * the tile is not drawn.
 */
export function tileElement(chart: Element, id: string): Element | null {
  for (const slice of chart.querySelectorAll('g.slice')) {
    if ((slice as Element & { __data__?: TileDatum }).__data__?.data?.data?.id === id) {
      return slice.querySelector('path.surface');
    }
  }
  return null;
}
