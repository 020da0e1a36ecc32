import { describe, expect, it } from 'vitest';
import { copy, group } from './fixtures';
import {
  applyGroupStrategy,
  applyListStrategy,
  groupStrategy,
  listStrategy,
  referenceFolderOf,
  removesEveryCopy,
  STRATEGY_LABELS,
} from './keepStrategy';

// Listed out of creation order on purpose: the rules go by creation time.
const three = group('g1', [copy('/b/middle', 200), copy('/a/newest', 300), copy('/c/oldest', 100)]);
const pair = group('g2', [copy('/p/one', 10), copy('/p/two', 20)]);

describe('keep strategies', () => {
  it('"newest" in a group of three selects the two older copies; adding the newest makes it custom', () => {
    const selected = applyGroupStrategy([], three, 'newest');
    expect(selected.sort()).toEqual(['/b/middle', '/c/oldest']);
    expect(STRATEGY_LABELS[groupStrategy(three, new Set(selected))]).toBe('Newest');
    expect(STRATEGY_LABELS[groupStrategy(three, new Set([...selected, '/a/newest']))]).toBe('Custom');
  });

  it.each([
    [[], 'all'],
    [['/p/one'], 'newest'],
    [['/p/two'], 'oldest'],
    [['/p/one', '/p/two'], 'custom'],
  ])('a pair with %j selected reads %s', (selected, expected) => {
    expect(groupStrategy(pair, new Set(selected))).toBe(expected);
  });

  it('copies created at the same moment keep their listed order', () => {
    const tied = group('g3', [copy('/t/first', 5), copy('/t/second', 5)]);
    expect(applyGroupStrategy([], tied, 'newest')).toEqual(['/t/first']);
    expect(applyGroupStrategy([], tied, 'oldest')).toEqual(['/t/second']);
  });

  it('a group of one copy always reads "all" and keeps its copy', () => {
    const single = group('g4', [copy('/s/only', 1)]);
    expect(groupStrategy(single, new Set(['/s/only']))).toBe('all');
    expect(applyGroupStrategy([], single, 'oldest')).toEqual([]);
  });

  it('"All" on the list empties everything; in one group only that group', () => {
    const selected = applyListStrategy([three, pair], 'oldest');
    expect(listStrategy([three, pair], new Set(selected))).toBe('oldest');
    expect(applyListStrategy([three, pair], 'all')).toEqual([]);
    const onlyPairCleared = applyGroupStrategy(selected, pair, 'all');
    expect(onlyPairCleared.sort()).toEqual(['/a/newest', '/b/middle']);
    expect(listStrategy([three, pair], new Set(onlyPairCleared))).toBe('custom');
  });

  it('the list reads "all" without groups', () => {
    expect(listStrategy([], new Set(['/x']))).toBe('all');
  });

  it('notices when no copy of a group would be kept', () => {
    expect(removesEveryCopy(pair, new Set(['/p/one', '/p/two']))).toBe(true);
    expect(removesEveryCopy(pair, new Set(['/p/one']))).toBe(false);
  });
});

// Not a timing: a shared, busy machine needs room for work at this size.
describe('keep strategies over 100,000 groups', { timeout: 60_000 }, () => {
  // Two or three copies each, listed newest first so the order must be worked out.
  const many = Array.from({ length: 100_000 }, (_, g) =>
    group(
      `g${g}`,
      Array.from({ length: 2 + (g % 2) }, (_, c) => copy(`/d${c}/photo-${g}.jpg`, 1000 - c)),
    ),
  );
  const files = many.reduce((sum, one) => sum + one.files.length, 0);

  it('"Newest" on the list keeps exactly the newest copy of every group', () => {
    const selected = applyListStrategy(many, 'newest');
    expect(selected).toHaveLength(files - many.length);
    const chosen = new Set(selected);
    expect(chosen.has('/d0/photo-0.jpg')).toBe(false);
    expect(chosen.has('/d1/photo-0.jpg')).toBe(true);
    expect(chosen.has('/d2/photo-99999.jpg')).toBe(true);
    expect(chosen.has('/d0/photo-99999.jpg')).toBe(false);
    expect(listStrategy(many, chosen)).toBe('newest');
  });

  it('one group changed by hand turns the list to custom; its own strategy leaves the others alone', () => {
    const selected = applyListStrategy(many, 'oldest');
    const last = many[many.length - 1]!;
    const changed = applyGroupStrategy(selected, last, 'newest');
    expect(changed).toHaveLength(selected.length);
    const chosen = new Set(changed);
    expect(groupStrategy(last, chosen)).toBe('newest');
    expect(groupStrategy(many[0]!, chosen)).toBe('oldest');
    expect(listStrategy(many, chosen)).toBe('custom');
    expect(applyListStrategy(many, 'all')).toEqual([]);
  });
});

describe('reference copies', () => {
  const ref = (path: string, created: number) => ({ ...copy(path, created), in_reference_folder: true });
  // The reference copy is the newest in one group and the oldest in the other.
  const newestRef = group('r1', [copy('/d/old', 1), copy('/d/mid', 2), ref('/lib/new', 3)]);
  const oldestRef = group('r2', [ref('/lib/first', 1), copy('/d/later', 2)]);
  const plain = group('r3', [copy('/x/a', 1), copy('/x/b', 2)]);

  it.each(['all', 'newest', 'oldest', 'reference'] as const)('"%s" never selects a reference copy', (strategy) => {
    const selected = applyListStrategy([newestRef, oldestRef, plain], strategy);
    expect(selected).not.toContain('/lib/new');
    expect(selected).not.toContain('/lib/first');
  });

  it('"reference" keeps the reference copy and selects every other; a group without one keeps all', () => {
    const selected = applyListStrategy([newestRef, oldestRef, plain], 'reference');
    expect(selected).toEqual(['/d/old', '/d/mid', '/d/later']);
    expect(groupStrategy(newestRef, new Set(selected))).toBe('reference');
    expect(groupStrategy(plain, new Set(selected))).toBe('all');
    expect(STRATEGY_LABELS.reference).toBe('Keep the copy in a reference folder');
  });

  it('"oldest" next to an oldest reference copy still reads as a strategy, not custom', () => {
    const selected = applyGroupStrategy([], oldestRef, 'oldest');
    expect(selected).toEqual(['/d/later']);
    expect(groupStrategy(oldestRef, new Set(selected))).not.toBe('custom');
  });

  it('names the innermost reference folder holding a copy', () => {
    expect(referenceFolderOf('/h/Pictures/2024/a.jpg', ['/h/Pictures', '/h/Pictures/2024'])).toBe('/h/Pictures/2024');
    expect(referenceFolderOf('/h/Pictures2/a.jpg', ['/h/Pictures'])).toBeNull();
  });
});
