import { describe, expect, it } from 'vitest';
import { duplicateScanArgs, explorerScanArgs, largeFileScanArgs } from './scanArgs';
import { defaultSettings, type Settings } from './settings';
import type { Threshold } from './sizes';

function withThresholds(large: Threshold, duplicates: Threshold, explorer: Threshold): Settings {
  const settings = defaultSettings();
  settings.largeFiles.minSize = large;
  settings.duplicates.minSize = duplicates;
  settings.diskExplorer.minFileSize = explorer;
  return settings;
}

describe('scan arguments', () => {
  it('the defaults give 100 MiB, 1024 KiB and 1 MB with depth 8', () => {
    const settings = defaultSettings();
    expect(largeFileScanArgs(settings)).toEqual({ minSizeMb: 100 });
    expect(duplicateScanArgs(settings)).toEqual({ minSizeKb: 1024, rememberFingerprints: true });
    expect(explorerScanArgs(settings, 'home', false, 'explorer-1')).toEqual({
      targetPath: 'home',
      minSizeMb: 1,
      maxDepth: 8,
      forceRescan: false,
      scanId: 'explorer-1',
      rememberScan: true,
      keepScans: 10,
    });
    settings.diskExplorer.rememberScans = false;
    settings.diskExplorer.scansKept = 30;
    expect(explorerScanArgs(settings, 'home', true, 'explorer-2', 1_700_000_000_000)).toMatchObject({
      rememberScan: false,
      keepScans: 30,
      compareWith: 1_700_000_000_000,
    });
  });

  it('fractions are rounded up for the scans that take whole units, kept for the explorer', () => {
    const settings = withThresholds({ value: 1500, unit: 'KB' }, { value: 1000, unit: 'B' }, { value: 512, unit: 'KB' });
    expect(largeFileScanArgs(settings)).toEqual({ minSizeMb: 2 }); // 1.46 MiB
    expect(duplicateScanArgs(settings)).toEqual({ minSizeKb: 1, rememberFingerprints: true }); // 0.98 KiB
    expect(explorerScanArgs(settings, '/media/usb', true, 'explorer-2').minSizeMb).toBe(0.5);
  });

  it('whole amounts stay exact', () => {
    const settings = withThresholds({ value: 2, unit: 'GB' }, { value: 3, unit: 'MB' }, { value: 1, unit: 'GB' });
    expect(largeFileScanArgs(settings)).toEqual({ minSizeMb: 2048 });
    expect(duplicateScanArgs(settings)).toEqual({ minSizeKb: 3072, rememberFingerprints: true });
  });
});
