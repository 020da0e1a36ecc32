import { describe, expect, it } from 'vitest';
import { largeFile, scanState } from './fixtures';
import { largeFileScanArgs } from '../services/scanArgs';
import { defaultSettings } from '../services/settings';
import { summaryView } from './summaryView';

const MB100 = { value: 100, unit: 'MB' };

describe('summary view', () => {
  it('a failed phase shows its error and Try again instead of figures; the large-file row names the threshold', () => {
    const state = scanState({
      junkResult: null,
      failures: { junk: 'Permission denied' },
      duplicatesResult: { groups: [], total_duplicates: 0, total_wasted_space: 0, total_groups: 0 },
      largeFilesResult: { files: [largeFile('/a', 1), largeFile('/b', 1)], total_size: 2, total_count: 1234 },
    });
    const rows = summaryView(state, { value: 500, unit: 'MB' }).rows;
    expect(rows.map((row) => [row.activity, row.failure, row.canRetry])).toEqual([
      ['failed', 'Permission denied', true],
      ['idle', null, false],
      ['idle', null, false],
    ]);
    expect(rows[2]?.found).toBe('1,234 files over 500 MB');
    // Once something was cleaned, the failed phase is no longer scanned again.
    const cleaned = { ...state, sectionCleanup: { ...state.sectionCleanup, 'large-files': { status: 'done' as const, result: null } } };
    expect(summaryView(cleaned, MB100).rows[0]?.canRetry).toBe(false);
  });

  it.each([
    ['scanning-junk', 'scanning', 'junk'],
    ['scanning-duplicates', 'scanning', 'duplicates'],
  ] as const)('while %s the hero counts what was found so far and the row scans', (phase, kind, section) => {
    const view = summaryView(scanState({ phase, junkResult: { categories: [], total_size: 2500, total_files: 1 } }), MB100);
    expect(view.hero).toEqual({ kind, found: '2.5 KB found so far...' });
    expect(view.rows.find((row) => row.section === section)?.activity).toBe('scanning');
    // Phases not started yet show no figures; the running page offers Cancel.
    expect(view.rows.find((row) => row.section === 'large-files')?.activity).toBe('waiting');
    expect(view.action.kind).toBe('cancel');
  });

  it('the running phase shows its own progress: files examined, and bytes compared of bytes to compare', () => {
    const progress = { scan_id: 's', scan: 'duplicates' as const, files_scanned: 12345, current_folder: '/h/Pictures' };
    const rows = (extra: object) =>
      summaryView(scanState({ phase: 'scanning-duplicates', progress: { ...progress, ...extra } }), MB100).rows;
    expect(rows({}).map((row) => row.progress)).toEqual([
      null,
      { files: '12,345 files examined', folder: '/h/Pictures', hashing: null, reading: null },
      null,
    ]);
    expect(rows({ bytes_hashed: 250_000_000, bytes_to_hash: 1_000_000_000 })[1]?.progress?.hashing).toEqual({
      text: 'Comparing 250.0 MB of 1.0 GB (25%)',
      percent: 25,
    });
    expect(rows({ files_read: 1, files_from_store: 20_000 })[1]?.progress?.reading).toBe('1 file read, 20,000 from earlier scans');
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
    expect(view.hero).toEqual({ kind: 'cleaned', text: '1.5 MB cleaned!', failures: '2 items failed', trash: null });
    expect(view.action).toEqual({ kind: 'done', undo: null });
    expect(view.rows.map((row) => row.cleaned)).toEqual([
      { deleted: '1.5 MB', failed: null, restored: false },
      { deleted: null, failed: '2 failed', restored: false },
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

  it('after moving files to the Trash: the note on freed space, Undo offered, then its outcome', () => {
    const state = scanState({ reviewedSections: ['junk', 'duplicates', 'large-files'] }, {
      sectionCleanup: {
        junk: { status: 'done', result: { deleted_count: 1, deleted_size: 10, failed: [], trashed: [] } },
        duplicates: { status: 'done', result: { deleted_count: 2, deleted_size: 20, failed: [], trashed: ['/d1', '/d2'] } },
        'large-files': { status: 'idle', result: null },
      },
    });
    const view = summaryView(state, MB100);
    expect(view.hero).toMatchObject({ trash: '2 items were moved to the Trash: the space is freed when the Trash is emptied.' });
    expect(view.action).toEqual({ kind: 'done', undo: { status: 'offered', restored: null, failed: null, failures: [] } });

    const undone = scanState(
      {
        ...state.smartScan,
        undo: {
          status: 'done',
          error: null,
          result: { restored_count: 1, restored_size: 10, restored: ['/d1'], failed: ['/d2: A file now exists there'] },
        },
      },
      { sectionCleanup: state.sectionCleanup },
    );
    const after = summaryView(undone, MB100);
    // What came back no longer counts as cleaned.
    expect(after.hero).toMatchObject({
      text: '20 B cleaned!',
      trash: '1 item was moved to the Trash: the space is freed when the Trash is emptied.',
    });
    expect(after.rows[1]?.cleaned).toMatchObject({ deleted: '20 B', restored: false });
    const allBack = { ...undone.smartScan.undo, result: { restored_count: 2, restored_size: 20, restored: ['/d1', '/d2'], failed: [] } };
    const whole = summaryView({ ...undone, smartScan: { ...undone.smartScan, undo: allBack } }, MB100);
    expect(whole.hero).toMatchObject({ text: '10 B cleaned!', trash: null });
    expect(whole.rows[1]?.cleaned).toEqual({ deleted: null, failed: null, restored: true });
    expect(after.action).toEqual({
      kind: 'done',
      undo: {
        status: 'done',
        restored: 'Restored 1 item (10 B) to where it was.',
        failed: "1 couldn't be restored",
        failures: ['/d2: A file now exists there'],
      },
    });
  });

  it.each([
    [{ value: 500, unit: 'KB' }, '3 files over 1 MB'],
    [{ value: 1.5, unit: 'GB' }, '3 files over 1.5 GB'],
    [{ value: 500, unit: 'MB' }, '3 files over 500 MB'],
    [{ value: 2.2, unit: 'MB' }, '3 files over 3 MB'],
  ] as const)('the large-file row names the threshold the scan was given for a setting of %o', (minSize, text) => {
    const settings = defaultSettings();
    settings.largeFiles.minSize = { ...minSize };
    const state = scanState({
      largeFilesMinMb: largeFileScanArgs(settings).minSizeMb,
      largeFilesResult: { files: [], total_size: 0, total_count: 3 },
    });
    expect(summaryView(state, minSize).rows[2]?.found).toBe(text);
  });
});
