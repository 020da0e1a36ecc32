import { describe, expect, it } from 'vitest';
import type { TreemapNode } from '../types/records';
import { buildTreemapInput } from './treemapInput';
import { LABEL_MIN_SHARE, tileIndex, treemapView } from './treemapView';

function folder(path: string, children: TreemapNode[], extra = 0): TreemapNode {
  const size = children.reduce((sum, child) => sum + child.size, extra);
  return { name: path.split('/').pop()!, path, size, size_formatted: '', is_dir: true, color: '#111111', children };
}

function file(path: string, size: number): TreemapNode {
  return { name: path.split('/').pop()!, path, size, size_formatted: '', is_dir: false, color: '#222222', children: null };
}

// /r ─ a ─ b ─ c ─ deep.bin
//    └ big.iso
const tree = folder('/r', [
  folder('/r/a', [folder('/r/a/b', [folder('/r/a/b/c', [file('/r/a/b/c/deep.bin', 40)])]), file('/r/a/x', 10)]),
  file('/r/big.iso', 100_000),
]);
const input = buildTreemapInput({ root: tree, total_size: tree.size, total_files: 3, total_folders: 4 });

describe('treemapView', () => {
  it('draws the level shown as its root and the levels below it up to the depth', () => {
    const view = treemapView(input, '/r/a', 2);
    expect(view.ids).toEqual(['/r/a', '/r/a/b', '/r/a/b/c', '/r/a/x']);
    expect(view.parents).toEqual(['', '/r/a', '/r/a/b', '/r/a']);
    expect(view.values).toEqual([50, 40, 40, 10]);
  });

  it('keeps the largest tiles when there are too many, always with their parents', () => {
    const view = treemapView(input, '', 5, 4);
    expect(view.ids).toEqual(['/r', '/r/a', '/r/a/b', '/r/big.iso']);
    for (const parent of view.parents.slice(1)) expect(view.ids).toContain(parent);
  });

  it('shows the root for an empty or unknown level, and a file alone when zoomed to it', () => {
    expect(treemapView(input, '').ids[0]).toBe('/r');
    expect(treemapView(input, '/gone').ids[0]).toBe('/r');
    expect(treemapView(input, '/r/big.iso').ids).toEqual(['/r/big.iso']);
    expect(treemapView(buildTreemapInput(null), '').ids).toEqual([]);
  });

  it('leaves out the labels of tiles too small to hold one; their hover data stays', () => {
    const view = treemapView(input, '');
    const small = view.ids.indexOf('/r/a/x');
    expect(10 / tree.size).toBeLessThan(LABEL_MIN_SHARE);
    expect(view.labels[small]).toBe('');
    expect(view.customdata[small]!.name).toBe('x');
    expect(view.labels[view.ids.indexOf('/r/big.iso')]).toBe('big.iso');
  });

  it('finds a tile by id', () => {
    expect(tileIndex(input, '/r/big.iso')).toBe(input.ids.indexOf('/r/big.iso'));
    expect(tileIndex(input, '/nope')).toBeNull();
  });
});
