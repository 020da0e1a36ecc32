// Tile labels must stay readable on every tile colour the native scan picks:
// white where white reaches the text contrast rule, black where it does not.
// One of the two always reaches 4.5:1.

function channel(value: number): number {
  const c = value / 255;
  return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

/** Relative luminance of "#rgb" or "#rrggbb"; null for anything else. */
export function luminance(colour: string): number | null {
  const short = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/i.exec(colour);
  const long = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(colour);
  const parts = long ? long.slice(1) : short ? short.slice(1).map((digit) => digit + digit) : null;
  if (!parts) return null;
  const [r, g, b] = parts.map((hex) => channel(parseInt(hex, 16)));
  return 0.2126 * r! + 0.7152 * g! + 0.0722 * b!;
}

export function contrastRatio(a: number, b: number): number {
  return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
}

export const LIGHT_LABEL = '#FFFFFF';
export const DARK_LABEL = '#000000';

const TEXT_CONTRAST = 4.5;

/** The label colour for a tile: white wherever it reaches the rule, else black. */
export function labelColourOn(tile: string): string {
  const background = luminance(tile);
  if (background === null) return LIGHT_LABEL;
  return contrastRatio(1, background) >= TEXT_CONTRAST ? LIGHT_LABEL : DARK_LABEL;
}
