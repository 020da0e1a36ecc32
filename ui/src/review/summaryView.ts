// What the Smart Scan summary shows: the hero line, the text and state of each
// section row, and the one action offered.
import { SECTIONS, type SectionName, type SmartScanState, type TaskState } from '../navigation/state';
import { formatSize, thresholdLabel } from '../services/sizes';
import type { DeleteResult } from '../types/records';
import { nothingSelected } from './cleanupPlan';
import { trashedPaths } from './cleanupOutcome';
import { smartScanFigures, type SmartScanFigures } from './figures';
import { canRetryPhase, isSectionScanning, isSectionWaiting } from './navigation';
import { progressView, type ProgressView } from './scanProgress';
import { countOf, failureLines, formatCount, megabytesLabel } from './text';
import { unreadableNotice } from './unreadableNotice';

export const SECTION_INFO: Record<SectionName, { title: string; color: string }> = {
  junk: { title: 'Junk Files', color: 'var(--section-junk)' },
  duplicates: { title: 'Duplicates', color: 'var(--section-duplicates)' },
  'large-files': { title: 'Large Files', color: 'var(--section-large-files)' },
};

export type Hero =
  | { kind: 'cleaning' }
  | { kind: 'cleaned'; text: string; failures: string | null; trash: string | null }
  | { kind: 'complete'; found: string; selected: string }
  | { kind: 'scanning'; found: string };

function sectionResults(state: TaskState): DeleteResult[] {
  return SECTIONS.flatMap((section) => {
    const { status, result } = state.sectionCleanup[section];
    return status === 'done' && result ? [result] : [];
  });
}

export function anySectionCleaning(state: TaskState): boolean {
  return SECTIONS.some((section) => state.sectionCleanup[section].status === 'cleaning');
}

function anySectionDone(state: TaskState): boolean {
  return SECTIONS.some((section) => state.sectionCleanup[section].status === 'done');
}

export function heroView(state: TaskState, figures: SmartScanFigures): Hero {
  if (anySectionCleaning(state)) return { kind: 'cleaning' };
  if (anySectionDone(state)) {
    const results = sectionResults(state);
    // What Undo brought back is no longer cleaned.
    const restoredSize = state.smartScan.undo.result?.restored_size ?? 0;
    const freed = Math.max(0, results.reduce((sum, result) => sum + result.deleted_size, 0) - restoredSize);
    const failures = results.reduce((sum, result) => sum + result.failed.length, 0);
    const restored = new Set(state.smartScan.undo.result?.restored ?? []);
    const trashed = trashedPaths(state).filter((path) => !restored.has(path)).length;
    return {
      kind: 'cleaned',
      text: `${formatSize(freed)} cleaned!`,
      failures: failures > 0 ? `${countOf(failures, 'item')} failed` : null,
      trash:
        trashed > 0
          ? `${formatCount(trashed)} ${trashed === 1 ? 'item was' : 'items were'} moved to the Trash: the space is freed when the Trash is emptied.`
          : null,
    };
  }
  if (state.smartScan.phase === 'complete') {
    return {
      kind: 'complete',
      found: `${formatSize(figures.found)} can be cleaned!`,
      selected: `${formatSize(figures.selected)} selected`,
    };
  }
  return { kind: 'scanning', found: `${formatSize(figures.found)} found so far...` };
}

export interface UndoView {
  status: 'offered' | 'restoring' | 'done';
  /** After the undo: what came back, and what could not. */
  restored: string | null;
  failed: string | null;
  failures: string[];
}

/** The Undo of a cleanup that moved something to the Trash; null when it moved nothing there. */
export function undoView(state: TaskState): UndoView | null {
  if (trashedPaths(state).length === 0) return null;
  const { status, result, error } = state.smartScan.undo;
  if (status !== 'done') return { status: status === 'idle' ? 'offered' : 'restoring', restored: null, failed: null, failures: [] };
  if (error !== null || result === null) {
    return { status, restored: null, failed: `Undo failed: ${error ?? 'no answer'}`, failures: [] };
  }
  const count = result.restored_count;
  return {
    status,
    restored: count > 0 ? `Restored ${formatCount(count)} ${count === 1 ? 'item' : 'items'} (${formatSize(result.restored_size)}) to where ${count === 1 ? 'it was' : 'they were'}.` : null,
    failed: result.failed.length > 0 ? `${formatCount(result.failed.length)} couldn't be restored` : null,
    failures: failureLines(result.failed),
  };
}

function isScanRunning(state: TaskState): boolean {
  const scan = state.smartScan;
  return scan.retrying !== null || (scan.phase !== 'complete' && scan.phase !== 'idle');
}

export type SummaryAction =
  | { kind: 'none' }
  | { kind: 'cancel' }
  | { kind: 'done'; undo: UndoView | null }
  | { kind: 'start-review' }
  | { kind: 'continue-review' }
  | { kind: 'clean'; label: string }
  | { kind: 'nothing-selected' };

export function summaryAction(state: TaskState, figures: SmartScanFigures): SummaryAction {
  if (isScanRunning(state)) return { kind: 'cancel' };
  if (state.smartScan.phase !== 'complete' || anySectionCleaning(state)) return { kind: 'none' };
  if (anySectionDone(state)) return { kind: 'done', undo: undoView(state) };
  const reviewed = state.smartScan.reviewedSections;
  if (reviewed.length === 0) return { kind: 'start-review' };
  if (SECTIONS.every((section) => reviewed.includes(section))) {
    if (nothingSelected(state.smartScan)) return { kind: 'nothing-selected' };
    return { kind: 'clean', label: `Clean ${formatSize(figures.selected)}` };
  }
  return { kind: 'continue-review' };
}

export type RowActivity = 'waiting' | 'scanning' | 'cleaning' | 'failed' | 'idle';

export interface SectionRow {
  section: SectionName;
  title: string;
  color: string;
  activity: RowActivity;
  reviewed: boolean;
  /** The found line (shown when the row is idle). */
  found: string;
  /** While the section scans: what its scan reported last. */
  progress: ProgressView | null;
  /** A failed phase: its error, and whether it can be scanned again now. */
  failure: string | null;
  canRetry: boolean;
  /** After a cleanup of the section: what went and what failed. */
  cleaned: { deleted: string | null; failed: string | null; restored: boolean } | null;
  /** Otherwise: the selected size, or the count when no size is selected. */
  selected: string;
}

function foundText(section: SectionName, state: TaskState, largeMinSize: unknown): string {
  const scan = state.smartScan;
  if (section === 'junk') {
    return `${formatSize(scan.junkResult?.total_size ?? 0)} across ${countOf(scan.junkResult?.total_files ?? 0, 'file')}`;
  }
  if (section === 'duplicates') {
    const result = scan.duplicatesResult;
    return `${formatSize(result?.total_wasted_space ?? 0)} wasted by ${countOf(result?.total_duplicates ?? 0, 'file')}`;
  }
  return `${countOf(scan.largeFilesResult?.total_count ?? 0, 'file')} over ${largeFilesThreshold(scan, largeMinSize)}`;
}

/** A section whose every move to the Trash was undone reads "Restored" instead of a figure. */
function cleanedText(result: DeleteResult, restored: ReadonlySet<string>): NonNullable<SectionRow['cleaned']> {
  const trashed = result.trashed ?? [];
  const allBack = trashed.length > 0 && trashed.every((path) => restored.has(path));
  return {
    deleted: !allBack && (result.deleted_count > 0 || result.failed.length === 0) ? formatSize(result.deleted_size) : null,
    failed: result.failed.length > 0 ? `${formatCount(result.failed.length)} failed` : null,
    restored: allBack,
  };
}

/** The threshold the large-file scan used; the setting only before that scan started. */
export function largeFilesThreshold(scan: SmartScanState, setting: unknown): string {
  return scan.largeFilesMinMb === null ? thresholdLabel(setting) : megabytesLabel(scan.largeFilesMinMb);
}

export function sectionRows(state: TaskState, figures: SmartScanFigures, largeMinSize: unknown): SectionRow[] {
  return SECTIONS.map((section) => {
    const cleanup = state.sectionCleanup[section];
    const scan = state.smartScan;
    const failure = scan.failures[section] ?? null;
    const activity: RowActivity = isSectionScanning(state, section)
      ? 'scanning'
      : isSectionWaiting(state, section)
        ? 'waiting'
        : cleanup.status === 'cleaning'
          ? 'cleaning'
          : failure !== null
            ? 'failed'
            : 'idle';
    const result = cleanup.status === 'done' ? cleanup.result : null;
    const figure = figures.sections[section];
    return {
      section,
      ...SECTION_INFO[section],
      activity,
      reviewed: state.smartScan.reviewedSections.includes(section),
      found: foundText(section, state, largeMinSize),
      progress: activity === 'scanning' && scan.progress ? progressView(scan.progress) : null,
      failure,
      canRetry: canRetryPhase(state, section),
      cleaned: result && cleanedText(result, new Set(scan.undo.result?.restored ?? [])),
      selected: figure.size > 0 ? formatSize(figure.size) : formatCount(figure.count),
    };
  });
}

/** `figures` may come from a figuresTracker, so drawing again does not work them out again. */
export function summaryView(state: TaskState, largeMinSize: unknown, figures = smartScanFigures(state.smartScan)) {
  return {
    figures,
    hero: heroView(state, figures),
    rows: sectionRows(state, figures, largeMinSize),
    action: summaryAction(state, figures),
    unreadable: unreadableNotice([
      state.smartScan.junkResult,
      state.smartScan.duplicatesResult,
      state.smartScan.largeFilesResult,
    ]),
  };
}
