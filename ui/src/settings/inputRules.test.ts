import { describe, expect, it } from 'vitest';
import {
  explorerMinimumFrom,
  MAX_SCAN_DEPTH,
  minimumOfOneFrom,
  scanDepthFrom,
  scansKeptFrom,
  scansKeptProblem,
} from './inputRules';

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

  it.each([
    ['10', 10, null],
    ['1', 1, null],
    ['100', 100, null],
    ['0', 1, 'Enter a whole number from 1 to 100; 1 is kept'],
    ['101', 100, 'Enter a whole number from 1 to 100; 100 is kept'],
    ['2.5', 2, 'Enter a whole number from 1 to 100; 2 is kept'],
    ['', 1, 'Enter a whole number from 1 to 100; 1 is kept'],
    ['many', 1, 'Enter a whole number from 1 to 100; 1 is kept'],
  ])('scans kept %j stores %d', (typed, stored, problem) => {
    expect(scansKeptFrom(typed)).toBe(stored);
    expect(scansKeptProblem(typed)).toBe(problem);
  });
});
