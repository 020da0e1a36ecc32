// The theme tokens against the contrast rule for text: every text colour on
// every background of its theme at 4.5:1, text on accent fills likewise, and
// the edge of a check box at 3:1 (a control's outline).
import { describe, expect, it } from 'vitest';

// The stylesheet as written; the interface's type set has no Node modules.
const fs = await import('node:fs' as string);
const css: string = fs.readFileSync(new URL('./theme.css', import.meta.url), 'utf8');

function block(selector: string): Record<string, string> {
  const start = css.indexOf(`${selector} {`);
  const body = css.slice(start, css.indexOf('}', start));
  return Object.fromEntries([...body.matchAll(/--([\w-]+):\s*([^;]+);/g)].map((m) => [m[1]!, m[2]!.trim()]));
}

const dark = block(':root');
const THEMES = { dark, light: { ...dark, ...block(":root[data-theme='light']") } };

function luminance(hex: string): number {
  const [r, g, b] = [1, 3, 5].map((at) => {
    const c = parseInt(hex.slice(at, at + 2), 16) / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r! + 0.7152 * g! + 0.0722 * b!;
}

function contrast(a: string, b: string): number {
  const [light, darker] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light! + 0.05) / (darker! + 0.05);
}

const TEXT = [
  'text-primary',
  'text-secondary',
  'text-tertiary',
  'text-muted',
  'accent',
  'accent-light',
  'success',
  'warning',
  'destructive',
  'section-junk',
  'section-duplicates',
  'section-large-files',
  'badge-purple-text',
];
const GROUNDS = ['bg-primary', 'bg-secondary', 'bg-tertiary', 'bg-card', 'bg-card-hover', 'bg-hover'];

describe('contrast', () => {
  it('computes the known ratios', () => {
    expect(contrast('#ffffff', '#000000')).toBeCloseTo(21, 5);
    expect(contrast('#777777', '#ffffff')).toBeCloseTo(4.48, 2);
  });

  for (const [name, tokens] of Object.entries(THEMES)) {
    it(`${name}: every text token on every background reads at 4.5:1`, () => {
      const failing = TEXT.flatMap((text) =>
        GROUNDS.filter((ground) => contrast(tokens[text]!, tokens[ground]!) < 4.5).map(
          (ground) => `${text} on ${ground}: ${contrast(tokens[text]!, tokens[ground]!).toFixed(2)}`,
        ),
      );
      expect(failing).toEqual([]);
    });

    it(`${name}: text on the accent fills reads at 4.5:1, a box's edge shows at 3:1`, () => {
      const stops = tokens['accent-gradient']!.match(/#[0-9a-f]{6}/gi)!;
      for (const fill of [tokens.accent!, ...stops]) expect(contrast(tokens['on-accent']!, fill)).toBeGreaterThanOrEqual(4.5);
      for (const ground of GROUNDS) expect(contrast(tokens['check-border']!, tokens[ground]!)).toBeGreaterThanOrEqual(3);
    });
  }
});
