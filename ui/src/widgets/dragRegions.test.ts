import { describe, expect, it } from 'vitest';
import { startsWindowDrag, type ElementLike } from './dragRegions';

// An element described by the selectors it matches (itself or an ancestor).
function element(...matches: Array<'interactive' | 'region'>): ElementLike {
  return {
    closest: (selector: string) =>
      (selector.includes('button') && matches.includes('interactive')) ||
      (selector.includes('drag-region') && matches.includes('region'))
        ? {}
        : null,
  };
}

describe('startsWindowDrag', () => {
  it.each([
    ['a press in the top strip', element(), 10, 0, true],
    ['a press on a marked header below the strip', element('region'), 300, 0, true],
    ['a press on plain content below the strip', element(), 300, 0, false],
    ['a press on a button in the strip', element('interactive'), 10, 0, false],
    ['a press on a button in a marked header', element('interactive', 'region'), 300, 0, false],
    ['a right-button press in the strip', element(), 10, 2, false],
    ['a press just below the strip', element(), 40, 0, false],
  ] as const)('%s -> %s', (_name, target, y, button, drags) => {
    expect(startsWindowDrag(target, y, button)).toBe(drags);
  });
});
