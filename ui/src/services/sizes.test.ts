import { describe, expect, it } from 'vitest';
import { formatSize, thresholdLabel, toKilobytes, toMegabytes, wholeUnitsAtLeast } from './sizes';

describe('formatSize', () => {
  it.each([
    [0, '0 B'],
    [999, '999 B'],
    [1000, '1.0 KB'],
    [999_999, '1000.0 KB'],
    [1_500_000_000, '1.5 GB'],
    [2_000_000_000_000, '2.0 TB'],
    [5_000_000_000_000_000, '5000.0 TB'],
    [Number.NaN, '0 B'],
    [-5, '0 B'],
  ])('%s bytes -> %s', (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });
});

describe('threshold conversions', () => {
  it.each([
    [{ value: 512, unit: 'KB' }, 0.5, 512],
    [{ value: 1, unit: 'MB' }, 1, 1024],
    [{ value: 2, unit: 'GB' }, 2048, 2_097_152],
    [{ value: 1_048_576, unit: 'B' }, 1, 1024],
    [{ value: 512, unit: 'B' }, 512 / 1_048_576, 0.5],
    [{ value: 0, unit: 'MB' }, 0, 0],
  ])('%o -> %s MiB, %s KiB', (threshold, mib, kib) => {
    expect(toMegabytes(threshold)).toBe(mib);
    expect(toKilobytes(threshold)).toBe(kib);
  });

  it.each([
    undefined,
    null,
    42,
    'MB',
    {},
    { value: '5', unit: 'MB' },
    { value: 5, unit: 'TB' },
    { value: 5, unit: 'mb' },
    { value: -1, unit: 'MB' },
    { value: Number.POSITIVE_INFINITY, unit: 'MB' },
  ])('malformed %o falls back to 1 MiB, 1024 KiB and "100 MB"', (threshold) => {
    expect(toMegabytes(threshold)).toBe(1);
    expect(toKilobytes(threshold)).toBe(1024);
    expect(thresholdLabel(threshold)).toBe('100 MB');
  });

  it('labels value and unit as set', () => {
    expect(thresholdLabel({ value: 500, unit: 'MB' })).toBe('500 MB');
    expect(thresholdLabel({ value: 2.5, unit: 'GB' })).toBe('2.5 GB');
    expect(thresholdLabel({ value: 1, unit: 'B' })).toBe('1 B');
  });
});

describe('wholeUnitsAtLeast', () => {
  it.each([
    [0.5, 1],
    [1, 1],
    [100, 100],
    [100.0001, 101],
    [0.1 * 3 * 10, 3], // 3.0000000000000004 through binary arithmetic
    [1126.4, 1127],
    [0, 0],
    [-3, 0],
    [Number.NaN, 0],
  ])('%s -> %s', (amount, whole) => {
    expect(wholeUnitsAtLeast(amount)).toBe(whole);
  });
});
