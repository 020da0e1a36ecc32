// Moving between the Smart Scan summary and the three review screens.
import { SECTIONS, type SectionName, type SmartScanPhase, type SmartScanState, type TaskState } from '../navigation/state';
import { dropRemoved } from './removedEntries';

const SCANNING_PHASE: Record<SectionName, SmartScanPhase> = {
  junk: 'scanning-junk',
  duplicates: 'scanning-duplicates',
  'large-files': 'scanning-large-files',
};

export function isSectionScanning(state: TaskState, section: SectionName): boolean {
  return state.smartScan.phase === SCANNING_PHASE[section] || state.smartScan.retrying === section;
}

/**
 * A failed phase can be scanned again once the run is complete, while no
 * other scan runs and before anything was cleaned.
 */
export function canRetryPhase(state: TaskState, section: SectionName): boolean {
  const scan = state.smartScan;
  return (
    scan.failures[section] !== undefined &&
    scan.phase === 'complete' &&
    scan.retrying === null &&
    SECTIONS.every((name) => state.sectionCleanup[name].status === 'idle')
  );
}

/** A section whose phase has not started yet. */
export function isSectionWaiting(state: TaskState, section: SectionName): boolean {
  const phase = state.smartScan.phase;
  if (phase === 'idle') return true;
  if (phase === 'complete') return false;
  return SECTIONS.indexOf(section) > Object.values(SCANNING_PHASE).indexOf(phase);
}

export function sectionHasResult(state: TaskState, section: SectionName): boolean {
  const scan = state.smartScan;
  if (section === 'junk') return scan.junkResult !== null;
  if (section === 'duplicates') return scan.duplicatesResult !== null;
  return scan.largeFilesResult !== null;
}

/** A section whose scan has ended without a result: there is nothing to review. */
export function sectionFailed(state: TaskState, section: SectionName): boolean {
  const phaseIndex = ['scanning-junk', 'scanning-duplicates', 'scanning-large-files', 'complete'].indexOf(state.smartScan.phase);
  return phaseIndex > SECTIONS.indexOf(section) && !sectionHasResult(state, section);
}

function markReviewed(state: TaskState, section: SectionName): TaskState {
  const reviewed = state.smartScan.reviewedSections;
  if (reviewed.includes(section)) return state;
  return { ...state, smartScan: { ...state.smartScan, reviewedSections: [...reviewed, section] } };
}

function showSummary(state: TaskState): TaskState {
  return { ...state, smartScan: { ...state.smartScan, activeDetailView: 'summary' } };
}

/**
 * Opens a review screen with its first category or group active. A section
 * without a result (still scanning, or failed) leaves the summary shown.
 */
export function openSection(state: TaskState, section: SectionName): TaskState {
  if (!sectionHasResult(state, section)) return showSummary(state);
  const scan = state.smartScan;
  return {
    ...state,
    smartScan: { ...scan, activeDetailView: section },
    activeJunkCategory: section === 'junk' ? (scan.junkResult?.categories[0]?.id ?? null) : state.activeJunkCategory,
    activeDuplicateGroup:
      section === 'duplicates' ? (scan.duplicatesResult?.groups[0]?.id ?? null) : state.activeDuplicateGroup,
  };
}

/**
 * Opens `section`, or the first after it that can be reviewed. Sections whose
 * scan failed count as reviewed, so a failed scan never keeps the user from
 * the Clean button; past the last section the summary is shown.
 */
function openFrom(state: TaskState, sections: readonly SectionName[]): TaskState {
  let next = state;
  for (const section of sections) {
    if (sectionFailed(next, section)) {
      next = markReviewed(next, section);
      continue;
    }
    return openSection(next, section);
  }
  return showSummary(next);
}

/** "Start Review" and "Continue Review": the first section not reviewed yet. */
export function startReview(state: TaskState): TaskState {
  const reviewed = state.smartScan.reviewedSections;
  return openFrom(state, SECTIONS.filter((section) => !reviewed.includes(section)));
}

/** The forward button: this section is reviewed; the next one opens whether reviewed or not. */
export function nextSection(state: TaskState, section: SectionName): TaskState {
  const after = SECTIONS.slice(SECTIONS.indexOf(section) + 1);
  return openFrom(markReviewed(state, section), after);
}

/** The back button of a review screen. */
export function backToSummary(state: TaskState, section: SectionName): TaskState {
  return showSummary(markReviewed(state, section));
}

/**
 * A change of the Smart Scan selection, applied to the latest task state;
 * whatever a cleanup removed drops out of it.
 */
export function changeScan(change: (scan: SmartScanState) => Partial<SmartScanState>) {
  return (state: TaskState): TaskState => ({
    ...state,
    smartScan: dropRemoved({ ...state.smartScan, ...change(state.smartScan) }),
  });
}
