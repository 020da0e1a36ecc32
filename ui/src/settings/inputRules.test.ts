import { describe, expect, it } from 'vitest';
import { explorerMinimumFrom, MAX_SCAN_DEPTH, minimumOfOneFrom, scanDepthFrom } from './inputRules';

describe('settings input rules', () => {
  it.each([
    ['0', 0.01],
    ['', 0.01],
    ['abc', 0.01],
    ['-5', 0.01],
    ['0.005', 0.01],
    ['0.01', 0.01],
    ['3.7', 3.7],
    [' 12 ', 12],
  ])('explorer minimum %j stores %d', (typed, stored) => {
    expect(explorerMinimumFrom(typed)).toBe(stored);
  });

  it.each([
    ['3.7', 3],
    ['8', 8],
    ['0', 1],
    ['0.9', 1],
    ['-2', 1],
    ['', 1],
    ['x', 1],
    ['1e20', MAX_SCAN_DEPTH],
  ])('scan depth %j stores %d', (typed, stored) => {
    expect(scanDepthFrom(typed)).toBe(stored);
  });

  it.each([
    ['0', 1],
    ['2.5', 2.5],
    ['0.5', 1],
    ['', 1],
    ['NaN', 1],
    ['250', 250],
  ])('large-file and duplicate minimum %j stores %d', (typed, stored) => {
    expect(minimumOfOneFrom(typed)).toBe(stored);
  });
});
