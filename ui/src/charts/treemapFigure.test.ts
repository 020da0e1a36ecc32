import { describe, expect, it } from 'vitest';
import { buildTreemapInput } from '../explorer/treemapInput';
import { treemapView } from '../explorer/treemapView';
import { demoExplorerResult } from '../services/demoData';
import { LEGEND } from '../explorer/figures';
import { contrastRatio, DARK_LABEL, labelColourOn, LIGHT_LABEL, luminance } from './labelColour';
import { clickedId, HOVER_TEMPLATE, TREEMAP_CONFIG, TREEMAP_LAYOUT, treemapTrace } from './treemapFigure';

describe('treemap figure', () => {
  it('draws the view with totals as branch values, the node colours and the hover text', () => {
    const view = treemapView(buildTreemapInput(demoExplorerResult()), '/Users/demo/Movies');
    const trace = treemapTrace(view);
    expect(trace).toMatchObject({
      type: 'treemap',
      ids: view.ids,
      parents: view.parents,
      values: view.values,
      customdata: view.customdata,
      branchvalues: 'total',
      marker: { colors: view.colors, line: { width: 1, color: 'rgba(0, 0, 0, 0.3)' } },
      textinfo: 'label',
      textfont: { size: 12 },
      pathbar: { visible: false },
    });
    expect(trace.textfont.color).toEqual(view.colors.map(labelColourOn));
    expect(trace.hoverlabel.font.color).toBe(trace.textfont.color);
    expect(trace.parents[0]).toBe('');
    expect(trace.ids[0]).toBe('/Users/demo/Movies');
    expect(HOVER_TEMPLATE).toBe(
      '<b>%{customdata.name}</b><br>Size: %{customdata.size_formatted}<br>Path: %{customdata.display_path}<extra></extra>',
    );
    expect(TREEMAP_LAYOUT).toMatchObject({
      margin: { t: 0, l: 0, r: 0, b: 0 },
      paper_bgcolor: 'rgba(0, 0, 0, 0)',
      font: { family: 'system-ui, -apple-system, sans-serif', color: '#E5E7EB' },
    });
    expect(TREEMAP_CONFIG).toMatchObject({ displayModeBar: false, responsive: true });
  });

  it.each([
    [{ points: [{ id: '/Users/demo/Movies', pointNumber: 3 }] }, '/Users/demo/Movies'],
    [{ points: [] }, null],
    [{ points: [{ pointNumber: 3 }] }, null],
    [null, null],
  ])('click event %j names tile %j', (event, id) => {
    expect(clickedId(event)).toBe(id);
  });
});

describe('tile labels', () => {
  // Every colour of the key, the most saturated corners, and mid greys.
  const tiles = [...LEGEND.map((entry) => entry.color), '#FFFFFF', '#000000', '#FF0000', '#00FF00', '#0000FF', '#FFFF00', '#777777', '#808080', '#F59E0B', '#10B981'];

  it.each(tiles)('on %s reach 4.5:1', (tile) => {
    const label = labelColourOn(tile);
    expect(contrastRatio(luminance(label)!, luminance(tile)!)).toBeGreaterThanOrEqual(4.5);
  });

  it('stay white where white reads, and black on light tiles', () => {
    expect(labelColourOn('#525A6B')).toBe(LIGHT_LABEL);
    expect(labelColourOn('#5B7FBF')).toBe(DARK_LABEL);
    expect(labelColourOn('#F59E0B')).toBe(DARK_LABEL);
    expect(labelColourOn('#abc')).toBe(labelColourOn('#aabbcc'));
    expect(labelColourOn('rgb(1, 2, 3)')).toBe(LIGHT_LABEL);
  });
});
