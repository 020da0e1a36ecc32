import { describe, expect, it } from 'vitest';
import type { ExplorerResult, TreemapNode } from '../types/records';
import { buildTreemapInput, tileData } from './treemapInput';

function node(path: string, size: number, children: TreemapNode[] | null = null): TreemapNode {
  const name = path.split('/').pop() || path;
  return { name, path, size, size_formatted: `${size} B`, is_dir: children !== null, color: `#${size.toString(16).padStart(6, '0')}`, children };
}

function result(root: TreemapNode): ExplorerResult {
  return { root, total_size: root.size, total_files: 3, total_folders: 2 };
}

describe('buildTreemapInput', () => {
  it('walks depth first, pre-order, in children order, into six parallel lists', () => {
    const tree = node('/home/u', 100, [
      node('/home/u/Movies', 60, [node('/home/u/Movies/a.mov', 50), node('/home/u/Movies/[small items]', 10)]),
      node('/home/u/Documents', 30, [node('/home/u/Documents/b.pdf', 30)]),
      node('/home/u/c.txt', 10),
    ]);
    const input = buildTreemapInput(result(tree));
    expect(input.ids).toEqual([
      '/home/u',
      '/home/u/Movies',
      '/home/u/Movies/a.mov',
      '/home/u/Movies/[small items]',
      '/home/u/Documents',
      '/home/u/Documents/b.pdf',
      '/home/u/c.txt',
    ]);
    expect(input.parents).toEqual(['', '/home/u', '/home/u/Movies', '/home/u/Movies', '/home/u', '/home/u/Documents', '/home/u']);
    expect(input.labels).toEqual(['u', 'Movies', 'a.mov', '[small items]', 'Documents', 'b.pdf', 'c.txt']);
    expect(input.values).toEqual([100, 60, 50, 10, 30, 30, 10]);
    expect(input.colors[1]).toBe('#00003c');
    expect(tileData(input, 2)).toEqual({
      name: 'a.mov',
      path: '/home/u/Movies/a.mov',
      display_path: '/home/u/Movies/a.mov',
      size_formatted: '50 B',
      is_dir: false,
    });
    expect(input.nodes[4]).toBe(tree.children![1]);
  });

  it("gives hover sizes in the interface's one precision, not the native text's", () => {
    const input = buildTreemapInput({
      root: { ...node('/r', 1_234_567, []), size_formatted: '1.23 MB' },
      total_size: 1_234_567,
      total_files: 0,
      total_folders: 1,
    });
    expect(tileData(input, 0).size_formatted).toBe('1.2 MB');
  });

  it('shortens long names and paths in the hover data only', () => {
    const longName = 'x'.repeat(60);
    const longPath = `/home/u/${'deep/'.repeat(20)}${longName}`;
    const input = buildTreemapInput(result(node('/home/u', 5, [{ ...node(longPath, 5), name: longName }])));
    expect(input.labels[1]).toBe(longName);
    expect(input.ids[1]).toBe(longPath);
    expect(tileData(input, 1).name).toHaveLength(50);
    expect(tileData(input, 1).display_path).toHaveLength(80);
    expect(tileData(input, 1).path).toBe(longPath);
  });

  it('keeps the chart drawable: repeated paths get distinct ids, short branches grow to their children', () => {
    const tree = node('/r', 10, [
      node('/r/d', 5, [node('/r/d/[small items]', 8)]),
      node('/r/d/[small items]', 1),
    ]);
    const input = buildTreemapInput(result(tree));
    expect(new Set(input.ids).size).toBe(input.ids.length);
    expect(input.ids[2]).toBe('/r/d/[small items]');
    expect(input.ids[3]).not.toBe('/r/d/[small items]');
    expect(tileData(input, 3).path).toBe('/r/d/[small items]');
    // /r/d grows to its child's 8; /r already holds more than 8 + 1.
    expect(input.values).toEqual([10, 8, 8, 1]);
  });

  it('survives a deep chain and an empty result', () => {
    let deep = node('/r/leaf', 1);
    for (let i = 0; i < 20_000; i += 1) deep = node(`/r/${i}`, 1, [deep]);
    const input = buildTreemapInput(result(deep));
    expect(input.ids).toHaveLength(20_001);
    expect(input.values[0]).toBe(1);
    expect(buildTreemapInput(null).ids).toEqual([]);
  });
});
