import { describe, expect, it } from 'vitest';
import { entryProblem, withRule } from './userRules';

describe('user rules', () => {
  it('adds an entry once, folders without trailing slashes', () => {
    expect(withRule(['/a'], '/a/', true)).toEqual(['/a']);
    expect(withRule(['/a'], ' /b/ ', true)).toEqual(['/a', '/b']);
    expect(withRule(['*.iso'], '*.iso', false)).toEqual(['*.iso']);
    expect(withRule([], '  ', false)).toEqual([]);
  });

  it.each([
    ['', true, 'Type a folder path'],
    ['relative/x', true, 'A folder must be an absolute path, starting with /'],
    ['/abs', true, null],
    ['a/b', false, 'A pattern matches one name, so it cannot hold "/"'],
    ['*.iso', false, null],
  ])('%j (folder: %s) is checked before it is sent: %s', (value, isFolder, problem) => {
    expect(entryProblem(value, isFolder)).toBe(problem);
  });
});
