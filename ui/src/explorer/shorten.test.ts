import { describe, expect, it } from 'vitest';
import { shortenMiddle, shortenName, shortenPath, shortenScanningPath } from './shorten';

const letters = (n: number) => Array.from({ length: n }, (_, i) => String.fromCharCode(97 + (i % 26))).join('');

describe('shortenMiddle', () => {
  it.each([
    ['names', shortenName, 50, 14, 35],
    ['paths', shortenPath, 80, 23, 56],
    ['the loading line', shortenScanningPath, 60, 20, 39],
  ])('%s keep %i characters as head + "…" + tail', (_what, shorten, max, head, tail) => {
    const fits = letters(max);
    expect(shorten(fits)).toBe(fits);

    const long = letters(max + 1);
    const short = shorten(long);
    expect(short).toBe(`${long.slice(0, head)}…${long.slice(-tail)}`);
    expect(Array.from(short)).toHaveLength(max);
  });

  it('a name of 51 characters shows its first 14, "…", and its last 35', () => {
    const name = `${'A'.repeat(14)}${'m'.repeat(2)}${'Z'.repeat(35)}`;
    expect(shortenName(name)).toBe(`${'A'.repeat(14)}…${'Z'.repeat(35)}`);
  });

  it('never splits a character outside the basic plane', () => {
    const text = '📁'.repeat(30);
    expect(shortenMiddle(text, 10, 0.3)).toBe(`${'📁'.repeat(2)}…${'📁'.repeat(7)}`);
  });
});
