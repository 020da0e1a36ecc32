import { afterEach, describe, expect, it } from 'vitest';
import { canChooseFolders, setTransportForTests } from '../bridge';
import type { Transport } from '../bridge/transport';
import { addChosenFolder, entryProblem, withRule } from './userRules';

/** A native side of the given kind whose folder dialog answers `chosen`; records every call. */
function fakeNative(kind: Transport['kind'], chosen: unknown) {
  const calls: Array<[string, Record<string, unknown>]> = [];
  setTransportForTests({
    kind,
    invoke: async (cmd, args) => {
      calls.push([cmd, args]);
      if (cmd === 'plugin:window|choose_folder') return chosen;
      if (cmd === 'set_user_rules') {
        return { excluded_folders: args.excludedFolders ?? [], excluded_patterns: [], reference_folders: [] };
      }
      throw `no answer for ${cmd}`;
    },
    listen: () => () => {},
  });
  return calls;
}

afterEach(() => setTransportForTests(null));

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

describe('choosing a folder in the window', () => {
  it('the window offers its dialog, browser mode the text field', () => {
    fakeNative('desktop', null);
    expect(canChooseFolders()).toBe(true);
    fakeNative('http', null);
    expect(canChooseFolders()).toBe(false);
  });

  it('a chosen folder is added through set_user_rules, under the dialog title given', async () => {
    const calls = fakeNative('desktop', '/home/ann/Projects/archive/');
    const rules = await addChosenFolder('excluded_folders', ['/srv'], 'Choose an Excluded Folder');
    expect(calls).toEqual([
      ['plugin:window|choose_folder', { title: 'Choose an Excluded Folder' }],
      ['set_user_rules', { excludedFolders: ['/srv', '/home/ann/Projects/archive'] }],
    ]);
    expect(rules?.excluded_folders).toEqual(['/srv', '/home/ann/Projects/archive']);
  });

  it('a cancelled dialog changes nothing', async () => {
    const calls = fakeNative('desktop', null);
    expect(await addChosenFolder('excluded_folders', ['/srv'], 'Choose an Excluded Folder')).toBeNull();
    expect(calls.map(([cmd]) => cmd)).toEqual(['plugin:window|choose_folder']);
  });

  it('an answer that is no absolute path is refused before anything is saved', async () => {
    const relative = fakeNative('desktop', 'relative/x');
    await expect(addChosenFolder('reference_folders', [], 'Choose a Reference Folder')).rejects.toBe(
      'A folder must be an absolute path, starting with /',
    );
    expect(relative.map(([cmd]) => cmd)).toEqual(['plugin:window|choose_folder']);
    fakeNative('desktop', 42);
    await expect(addChosenFolder('reference_folders', [], 'Choose a Reference Folder')).rejects.toThrow(
      'Unexpected folder answer',
    );
  });
});
