import { describe, expect, it } from 'vitest';
import type { UnreadableFields } from '../types/records';
import { unreadableNotice } from './unreadableNotice';

const cases: [string, (UnreadableFields | null | undefined)[], string | null][] = [
    ['no answers yet', [null, undefined], null],
    ['answers without the fields (an older native side)', [{}], null],
    ['nothing unreadable', [{ unreadable_folder_count: 0, unreadable_folders: [] }], null],
    ['one folder', [{ unreadable_folder_count: 1, unreadable_folders: ['/h/Private'] }], '1 folder could not be read: /h/Private'],
    [
      'the same folder met by two scans counts once',
      [
        { unreadable_folder_count: 1, unreadable_folders: ['/h'] },
        { unreadable_folder_count: 2, unreadable_folders: ['/h/b', '/h'] },
      ],
      '2 folders could not be read: /h, /h/b',
    ],
    [
      'more than are named',
      [{ unreadable_folder_count: 9, unreadable_folders: ['/h/a', '/h/b'] }],
      '9 folders could not be read: /h/a, /h/b and 7 more',
    ],
];

describe('unreadableNotice', () => {
  it.each(cases)('%s', (_name, answers, notice) => {
    expect(unreadableNotice(answers)).toBe(notice);
  });
});
