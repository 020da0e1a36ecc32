import { describe, expect, it } from 'vitest';
import { largeFile, scanState } from './fixtures';
import { summaryView } from './summaryView';

const MB100 = { value: 100, unit: 'MB' };

describe('summary view', () => {
  it('a failed junk scan reads 0 B across 0 files; the large-file row names the threshold', () => {
    const state = scanState({
      junkResult: null,
      largeFilesResult: { files: [largeFile('/a', 1), largeFile('/b', 1)], total_size: 2, total_count: 1234 },
    });
    const rows = summaryView(state, { value: 500, unit: 'MB' }).rows;
    expect(rows.map((row) => row.found)).toEqual(['0 B across 0 files', '0 B wasted by 0 files', '1,234 files over 500 MB']);
  });

  it.each([
    ['scanning-junk', 'scanning', 'junk'],
    ['scanning-duplicates', 'scanning', 'duplicates'],
  ] as const)('while %s the hero counts what was found so far and the row scans', (phase, kind, section) => {
    const view = summaryView(scanState({ phase, junkResult: { categories: [], total_size: 2500, total_files: 1 } }), MB100);
    expect(view.hero).toEqual({ kind, found: '2.5 KB found so far...' });
    expect(view.rows.find((row) => row.section === section)?.activity).toBe('scanning');
    expect(view.action.kind).toBe('none');
  });

  it('during a cleanup the hero spins and no action is offered', () => {
    const state = scanState({ reviewedSections: ['junk', 'duplicates', 'large-files'], selectedLargeFiles: ['/a'] }, {
      cleaning: true,
      sectionCleanup: {
        junk: { status: 'idle', result: null },
        duplicates: { status: 'idle', result: null },
        'large-files': { status: 'cleaning', result: null },
      },
    });
    const view = summaryView(state, MB100);
    expect(view.hero).toEqual({ kind: 'cleaning' });
    expect(view.rows.map((row) => row.activity)).toEqual(['idle', 'idle', 'cleaning']);
    expect(view.action.kind).toBe('none');
  });

  it('after a cleanup the hero shows the cleaned total and failures, and the only action is Done', () => {
    const state = scanState({ reviewedSections: ['junk', 'duplicates', 'large-files'] }, {
      sectionCleanup: {
        junk: { status: 'done', result: { deleted_count: 2, deleted_size: 1_500_000, failed: [] } },
        duplicates: { status: 'done', result: { deleted_count: 0, deleted_size: 0, failed: ['x: denied', 'y: busy'] } },
        'large-files': { status: 'idle', result: null },
      },
    });
    const view = summaryView(state, MB100);
    expect(view.hero).toEqual({ kind: 'cleaned', text: '1.5 MB cleaned!', failures: '2 items failed' });
    expect(view.action).toEqual({ kind: 'done' });
    expect(view.rows.map((row) => row.cleaned)).toEqual([
      { deleted: '1.5 MB', failed: null },
      { deleted: null, failed: '2 failed' },
      null,
    ]);
  });

  it('the selected figure of a row is its size, or its count when no size is selected', () => {
    const state = scanState({
      largeFilesResult: { files: [largeFile('/a', 0)], total_size: 0, total_count: 1 },
      selectedLargeFiles: ['/a'],
    });
    const view = summaryView(state, MB100);
    expect(view.rows.map((row) => row.selected)).toEqual(['0', '0', '1']);
    expect(view.hero).toEqual({ kind: 'complete', found: '0 B can be cleaned!', selected: '0 B selected' });
  });
});
