import { describe, expect, it } from 'vitest';
import { forgottenText } from './scanHistory';

describe('forgotten summaries', () => {
  it.each([
    [0, 'No scan summaries were remembered'],
    [1, 'Forgot 1 scan summary'],
    [12, 'Forgot 12 scan summaries'],
    [null, 'No scan summaries were remembered'],
  ])('%s reads %s', (answer, text) => {
    expect(forgottenText(answer)).toBe(text);
  });
});
