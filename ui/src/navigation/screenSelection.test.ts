import { describe, expect, it } from 'vitest';
import { selectScreen, type ScreenConditions } from './screenSelection';
import { initialSmartScan } from './state';
import type { DuplicateScanResult, JunkScanResult, LargeFilesResult } from '../types/records';

const junk: JunkScanResult = { categories: [], total_size: 0, total_files: 0 };
const duplicates: DuplicateScanResult = { groups: [], total_duplicates: 0, total_wasted_space: 0, total_groups: 0 };
const largeFiles: LargeFilesResult = { files: [], total_size: 0, total_count: 0 };

// Everything that could select a screen is on; each case turns off what comes before.
function conditions(overrides: Partial<ScreenConditions> = {}): ScreenConditions {
  return {
    starting: true,
    hasFullDiskAccess: false,
    agreementAccepted: false,
    showSettings: true,
    explorerScanning: true,
    hasResult: true,
    selectedTask: 'disk-explorer',
    hasExplorerResult: true,
    explorerFailed: false,
    smartScan: { ...initialSmartScan(), phase: 'complete' },
    ...overrides,
  };
}

const ready = { starting: false, hasFullDiskAccess: true, agreementAccepted: true };

describe('selectScreen', () => {
  it.each([
    ['startup', {}],
    ['permission', { starting: false }],
    ['agreement', { starting: false, hasFullDiskAccess: true }],
    ['settings', ready],
    ['explorer-loading', { ...ready, showSettings: false }],
    ['disk-explorer', { ...ready, showSettings: false, explorerScanning: false }],
    ['smart-scan-summary', { ...ready, showSettings: false, explorerScanning: false, selectedTask: 'scan-everything' }],
    ['home', { ...ready, showSettings: false, explorerScanning: false, hasResult: false }],
  ] as const)('%s comes first in its turn', (screen, overrides) => {
    expect(selectScreen(conditions(overrides))).toBe(screen);
  });

  const smartScan = { ...ready, showSettings: false, explorerScanning: false, selectedTask: 'scan-everything' } as const;

  it.each([
    ['junk', { junkResult: junk }, 'junk-review'],
    ['duplicates', { duplicatesResult: duplicates }, 'duplicates-review'],
    ['large-files', { largeFilesResult: largeFiles }, 'large-files-review'],
    ['junk', {}, 'smart-scan-summary'],
    ['duplicates', { junkResult: junk }, 'smart-scan-summary'],
    ['summary', { junkResult: junk, duplicatesResult: duplicates, largeFilesResult: largeFiles }, 'smart-scan-summary'],
  ] as const)('review view %s with results %o shows %s', (view, results, screen) => {
    const state = { ...initialSmartScan(), phase: 'complete' as const, activeDetailView: view, ...results };
    expect(selectScreen(conditions({ ...smartScan, smartScan: state }))).toBe(screen);
  });

  it('an idle Smart Scan or an explorer task without a result falls back to home', () => {
    expect(selectScreen(conditions({ ...smartScan, smartScan: initialSmartScan() }))).toBe('home');
    expect(
      selectScreen(conditions({ ...ready, showSettings: false, explorerScanning: false, hasExplorerResult: false })),
    ).toBe('home');
  });

  it('a failed explorer scan keeps the explorer screen, which shows the error', () => {
    const failed = { ...ready, showSettings: false, explorerScanning: false, hasExplorerResult: false, explorerFailed: true };
    expect(selectScreen(conditions(failed))).toBe('disk-explorer');
  });

  it('settings open over a running scan summary and give it back when closed', () => {
    const summary = { ...smartScan, smartScan: { ...initialSmartScan(), phase: 'scanning-duplicates' as const } };
    expect(selectScreen(conditions({ ...summary, showSettings: true }))).toBe('settings');
    expect(selectScreen(conditions(summary))).toBe('smart-scan-summary');
  });
});
