import { describe, expect, it } from 'vitest';
import type { TreemapNode } from '../types/records';
import {
  demoDuplicatesResult,
  demoExplorerResult,
  demoJunkResult,
  demoLargeFilesResult,
  demoProgress,
  nativeSizeText,
} from './demoData';

const GB = 1e9;

function walk(node: TreemapNode, visit: (node: TreemapNode) => void) {
  visit(node);
  node.children?.forEach((child) => walk(child, visit));
}

describe('demo data', () => {
  it('explorer tree: 85 GB home with the eight folders, each folder the sum of its children', () => {
    const result = demoExplorerResult();
    expect(result.root.name).toBe('Home');
    expect(result.root.path).toBe('/Users/demo');
    expect(result.total_size).toBe(85 * GB);
    expect([result.total_files, result.total_folders]).toEqual([12_847, 1_523]);
    expect(result.root.children!.map((c) => [c.name, c.size / GB])).toEqual([
      ['Movies', 25],
      ['Documents', 15],
      ['Pictures', 12],
      ['Music', 10],
      ['Library', 8],
      ['Downloads', 8],
      ['Developer', 5],
      ['Desktop', 2],
    ]);
    const paths = new Set<string>();
    walk(result.root, (node) => {
      expect(paths.has(node.path)).toBe(false);
      paths.add(node.path);
      expect(node.size_formatted).toBe(nativeSizeText(node.size));
      if (node.children) {
        expect(node.is_dir).toBe(true);
        expect(node.children.reduce((sum, child) => sum + child.size, 0)).toBe(node.size);
      }
      expect(Number.isInteger(node.size)).toBe(true);
      if (node.children) {
        const named = node.children.filter((child) => !child.path.endsWith('/[small items]'));
        expect(named.map((child) => child.size)).toEqual([...named.map((child) => child.size)].sort((a, b) => b - a));
      }
    });
    expect(paths.has('/Users/demo/Movies/Home Videos/Wedding/ceremony.mov')).toBe(true);
  });

  it('junk: the thirteen categories in order, the last two empty, totals adding up', () => {
    const junk = demoJunkResult();
    expect(junk.categories.map((c) => c.id)).toEqual([
      'user_cache',
      'xcode_derived',
      'trash',
      'docker',
      'dev_caches',
      'ios_backups',
      'app_support_caches',
      'user_logs',
      'crash_reports',
      'mail_attachments',
      'document_versions',
      'simulator_devices',
      'language_files',
    ]);
    junk.categories.forEach((category, index) => {
      expect(category.items.length > 0).toBe(index < 11);
      expect(category.size).toBe(category.items.reduce((sum, item) => sum + item.size, 0));
      category.items.forEach((item) => expect(item.item_type).toBe(category.id));
    });
    expect(junk.total_size).toBe(junk.categories.reduce((sum, c) => sum + c.size, 0));
    expect(junk.categories.find((c) => c.id === 'docker')!.items.map((i) => i.path)).toEqual([
      'docker:dangling_images',
      'docker:containers',
      'docker:buildcache',
    ]);
  });

  it('large files: ten, from 12.5 GB down to 320 MB', () => {
    const large = demoLargeFilesResult();
    const sizes = large.files.map((file) => file.size);
    expect(sizes).toHaveLength(10);
    expect(sizes[0]).toBe(12.5 * GB);
    expect(sizes[9]).toBe(320e6);
    expect(sizes).toEqual([...sizes].sort((a, b) => b - a));
    expect(large.total_count).toBe(10);
  });

  it('duplicates: five groups group-1 to group-5, largest waste first', () => {
    const duplicates = demoDuplicatesResult();
    expect(duplicates.groups.map((g) => g.id)).toEqual(['group-1', 'group-2', 'group-3', 'group-4', 'group-5']);
    const wasted = duplicates.groups.map((g) => g.wasted_space);
    expect(wasted).toEqual([...wasted].sort((a, b) => b - a));
    for (const group of duplicates.groups) {
      expect(group.file_count).toBe(group.files.length);
      expect(group.preview_name).toBe(group.files[0]!.name);
      expect(group.hash).toMatch(/^[0-9a-f]{64}$/);
    }
    expect(duplicates.total_wasted_space).toBe(wasted.reduce((a, b) => a + b, 0));
  });

  it('progress runs from 0 to 100 in 21 steps and ends complete', () => {
    const steps = Array.from({ length: 21 }, (_, step) => demoProgress(step));
    expect(steps.map((s) => s.percent_complete)).toEqual(Array.from({ length: 21 }, (_, i) => i * 5));
    expect(steps.every((s) => s.current_folder.startsWith('/Users/demo/') || s.current_folder === 'Complete')).toBe(true);
    expect(steps[20]).toMatchObject({ current_folder: 'Complete', current_file: null, estimated_seconds_remaining: 0 });
  });
});
