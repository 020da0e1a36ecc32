// The treemap's plotly figure: one trace from the parallel lists, a bare
// layout, and a chart with no tool bar.
import type { TreemapInput } from '../explorer/treemapInput';

export const HOVER_TEMPLATE =
  '<b>%{customdata.name}</b><br>Size: %{customdata.size_formatted}<br>Path: %{customdata.display_path}<extra></extra>';

/**
 * Levels drawn below the one shown. Drawing every level of a large tree
 * costs seconds (each tile is an SVG path with a measured label); three
 * levels show the structure, and zooming reveals the rest.
 */
export const VISIBLE_LEVELS = 3;

export function treemapTrace(input: TreemapInput, level: string) {
  return {
    type: 'treemap',
    ids: input.ids,
    labels: input.labels,
    parents: input.parents,
    values: input.values,
    customdata: input.customdata,
    branchvalues: 'total',
    level,
    maxdepth: VISIBLE_LEVELS,
    // The native order already puts the largest first and the small-items tile last.
    sort: false,
    marker: { colors: input.colors, line: { width: 1, color: 'rgba(0, 0, 0, 0.3)' } },
    textinfo: 'label',
    textfont: { color: '#FFFFFF', size: 12 },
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

/** The index into the parallel lists of the tile a treemap click event names. */
export function clickedIndex(event: unknown): number | null {
  const point = (event as { points?: Array<{ pointNumber?: unknown }> } | null)?.points?.[0];
  const index = point?.pointNumber;
  return typeof index === 'number' && Number.isInteger(index) && index >= 0 ? index : null;
}
