import { describe, expect, it } from 'vitest';
import { category, copy, group, junkItem, largeFile } from '../review/fixtures';
import type { TreemapNode } from '../types/records';
import {
  duplicatesExport,
  exportFileName,
  explorerLevelExport,
  junkExport,
  largeFilesExport,
  toCsv,
  toJson,
  type ExportList,
} from './exportList';

/** A strict RFC 4180 reader, so the tests check what a spreadsheet would read. */
function readCsv(text: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let field = '';
  let i = 0;
  while (i < text.length) {
    if (text[i] === '"' && field === '') {
      i++;
      for (;;) {
        if (i >= text.length) throw new Error('unterminated quote');
        if (text[i] === '"') {
          if (text[i + 1] === '"') {
            field += '"';
            i += 2;
            continue;
          }
          i++;
          break;
        }
        field += text[i++];
      }
      if (i < text.length && text[i] !== ',' && text[i] !== '\r') throw new Error(`text after a closing quote at ${i}`);
      continue;
    }
    if (text[i] === ',') {
      row.push(field);
      field = '';
      i++;
    } else if (text[i] === '\r' && text[i + 1] === '\n') {
      row.push(field);
      rows.push(row);
      row = [];
      field = '';
      i += 2;
    } else if (text[i] === '\n' || text[i] === '\r' || text[i] === '"') {
      throw new Error(`bare ${JSON.stringify(text[i])} in an unquoted field at ${i}`);
    } else {
      field += text[i++];
    }
  }
  if (field !== '' || row.length > 0) throw new Error('last record not ended by CRLF');
  return rows;
}

const AWKWARD = [
  '/home/u/plain.iso',
  '/home/u/a,b.iso',
  '/home/u/say "hi".iso',
  '/home/u/two\nlines.iso',
  '/home/u/crlf\r\nname.iso',
  '/home/u/Fotos/Größe 日本 🎞.mov',
  '/home/u/"quoted",and\n all.iso',
];

const node = (path: string, size: number, children: TreemapNode[] | null = null): TreemapNode => ({
  name: path.slice(path.lastIndexOf('/') + 1),
  path,
  size,
  size_formatted: 'x',
  is_dir: children !== null,
  color: '#3B82F6',
  children,
});

const EXPORTS: Array<[string, ExportList]> = [
  [
    'junk',
    junkExport([
      category('user_cache', [junkItem(AWKWARD[1]!, 3_000_000), junkItem(AWKWARD[5]!, 12)]),
      category('empty', []),
      category('mail', [junkItem(AWKWARD[3]!, 7)], false),
    ]),
  ],
  ['duplicates', duplicatesExport([group('g1', [copy(AWKWARD[2]!, 1, 1_500_000), copy(AWKWARD[6]!, 2, 1_500_000)])])],
  ['large files', largeFilesExport(AWKWARD.map((path, index) => largeFile(path, 2_000_000_000 + index)))],
  ['explorer level', explorerLevelExport([node(AWKWARD[0]!, 40), node(AWKWARD[4]!, 1_234_567_890, [node(`${AWKWARD[4]}/x`, 5)])])],
];

describe('CSV', () => {
  it.each([
    [AWKWARD[0], '/home/u/plain.iso'],
    [AWKWARD[1], '"/home/u/a,b.iso"'],
    [AWKWARD[2], '"/home/u/say ""hi"".iso"'],
    [AWKWARD[3], '"/home/u/two\nlines.iso"'],
    [AWKWARD[4], '"/home/u/crlf\r\nname.iso"'],
    [AWKWARD[5], '/home/u/Fotos/Größe 日本 🎞.mov'],
  ])('a path %j is written as %j', (path, field) => {
    const csv = toCsv(largeFilesExport([largeFile(path!, 5)]));
    const record = csv.slice(csv.indexOf('\r\n') + 2);
    expect(record.startsWith(`${field},`)).toBe(true);
  });

  it.each(EXPORTS)('%s: reads back as the header and one record per listed entry, sizes in bytes', (_, list) => {
    const rows = readCsv(toCsv(list));
    expect(rows[0]).toEqual(list.columns);
    expect(rows.slice(1)).toEqual(list.rows.map((row) => row.map((cell) => String(cell))));
    const sizes = rows.slice(1).map((row) => row[rows[0]!.indexOf('size')]!);
    expect(sizes.every((size) => /^\d+$/.test(size))).toBe(true);
  });

  it('junk lists every item with its category, and a category without items adds nothing', () => {
    const rows = readCsv(toCsv(EXPORTS[0]![1])).slice(1);
    expect(rows.map((row) => [row[0], row[2], row[3], row[5]])).toEqual([
      ['user_cache', 'true', AWKWARD[1], '3000000'],
      ['user_cache', 'true', AWKWARD[5], '12'],
      ['mail', 'false', AWKWARD[3], '7'],
    ]);
  });

  it('every copy of a duplicate group is a record of its own, under the group', () => {
    const rows = readCsv(toCsv(EXPORTS[1]![1])).slice(1);
    expect(rows.map((row) => [row[0], row[2]])).toEqual([
      ['g1', AWKWARD[2]],
      ['g1', AWKWARD[6]],
    ]);
  });

  it('an empty list is the header alone', () => {
    expect(toCsv(largeFilesExport([]))).toBe('path,name,size,last_accessed,last_modified,file_type\r\n');
  });
});

describe('JSON', () => {
  it.each(EXPORTS)('%s: parses back to the records it was made of', (_, list) => {
    expect(JSON.parse(toJson(list))).toEqual(list.records);
  });

  it('the explorer level keeps each entry whole, subtree included', () => {
    const [, list] = EXPORTS[3]!;
    const parsed = JSON.parse(toJson(list)) as TreemapNode[];
    expect(parsed[1]!.children![0]!.path).toBe(`${AWKWARD[4]}/x`);
  });
});

describe('file name', () => {
  it.each([
    [largeFilesExport([]), 'csv', new Date(2026, 11, 16, 23, 59), 'pelmora-large-files-2026-12-16.csv'],
    [junkExport([]), 'json', new Date(2027, 0, 5, 0, 0), 'pelmora-junk-2027-01-05.json'],
    [explorerLevelExport([]), 'json', new Date(2026, 1, 28), 'pelmora-disk-usage-2026-02-28.json'],
  ] as const)('%#: %s', (list, format, now, name) => {
    expect(exportFileName(list, format, now)).toBe(name);
  });
});
