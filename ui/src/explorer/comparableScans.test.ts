import { describe, expect, it } from 'vitest';
import type { StoredScan } from '../types/records';
import { comparableScans } from './comparableScans';

const scan = (time: number, settings: string | null | undefined): StoredScan => ({
  time,
  size: 1,
  size_formatted: '1 B',
  file_count: 1,
  ...(settings === undefined ? {} : { settings }),
});

describe('comparable scans', () => {
  it('keeps only scans made with the same settings, in order', () => {
    const a = '{"min_size":1000000,"max_depth":8}';
    const b = '{"min_size":10000000,"max_depth":8}';
    const scans = [scan(3, a), scan(2, b), scan(1, a), scan(0, null)];
    expect(comparableScans(scans, a).map((s) => s.time)).toEqual([3, 1]);
    expect(comparableScans(scans, b).map((s) => s.time)).toEqual([2]);
  });

  it('a native side that records no settings compares everything alike; a bad answer offers nothing', () => {
    expect(comparableScans([scan(1, undefined), scan(0, null)], undefined).map((s) => s.time)).toEqual([1, 0]);
    expect(comparableScans({ not: 'a list' }, 'x')).toEqual([]);
  });
});
