import { describe, expect, it } from 'vitest';
import { copy, group } from './fixtures';
import {
  applyGroupStrategy,
  applyListStrategy,
  groupStrategy,
  listStrategy,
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
