// Navigation and task state held by the root component, and the reset that
// every return to the home screen applies.
import type {
  DeleteResult,
  DiskVolume,
  DuplicateScanResult,
  ExplorerResult,
  FileScanProgress,
  JunkScanResult,
  LargeFilesResult,
  RestoreResult,
  ScanProgress,
} from '../types/records';

export type TaskName = 'scan-everything' | 'disk-explorer';

export const SECTIONS = ['junk', 'duplicates', 'large-files'] as const;
export type SectionName = (typeof SECTIONS)[number];

export type SmartScanPhase = 'idle' | 'scanning-junk' | 'scanning-duplicates' | 'scanning-large-files' | 'complete';
export type DetailView = 'summary' | SectionName;

export interface SmartScanState {
  phase: SmartScanPhase;
  junkResult: JunkScanResult | null;
  duplicatesResult: DuplicateScanResult | null;
  largeFilesResult: LargeFilesResult | null;
  activeDetailView: DetailView;
  reviewedSections: SectionName[];
  selectedJunkCategories: string[];
  selectedJunkItems: string[];
  selectedDuplicates: string[];
  selectedLargeFiles: string[];
  /** The id of the phase scan running now: what cancel_scan stops and progress reports name. */
  scanId: string | null;
  /** The latest progress report of that scan. */
  progress: FileScanProgress | null;
  /** The error of each phase that failed. */
  failures: Partial<Record<SectionName, string>>;
  /** A failed phase scanned again after the run. */
  retrying: SectionName | null;
  /** Paths the cleanup removed or moved to the Trash (and Undo did not bring back). */
  removed: string[];
  /** Paths the cleanup could not remove, with the reason. */
  failedPaths: Record<string, string>;
  undo: UndoState;
  /** The large-file threshold the scan was given, in whole MiB (the setting rounded up). */
  largeFilesMinMb: number | null;
}

/** Undo of the cleanup's moves to the Trash. */
export interface UndoState {
  status: 'idle' | 'restoring' | 'done';
  result: RestoreResult | null;
  error: string | null;
}

export interface SectionCleanup {
  status: 'idle' | 'cleaning' | 'done';
  result: DeleteResult | null;
}

export type SectionCleanupStates = Record<SectionName, SectionCleanup>;

/** What the explorer remembers of a clicked or hovered tile. */
export interface NodeInfo {
  name: string;
  path: string;
  size: number;
  size_formatted: string;
  is_dir: boolean;
}

export interface TaskState {
  selectedTask: TaskName | null;
  hasResult: boolean;
  explorerScanning: boolean;
  error: string | null;
  /**
   * Bumped by every return home, so answers of a run that was left behind
   * can tell they no longer belong on screen.
   */
  generation: number;

  smartScan: SmartScanState;
  sectionCleanup: SectionCleanupStates;
  cleaning: boolean;
  deleteResult: DeleteResult | null;
  activeJunkCategory: string | null;
  activeDuplicateGroup: string | null;

  explorerResult: ExplorerResult | null;
  volumes: DiskVolume[];
  selectedVolume: string;
  selectedPath: string;
  selectedNode: NodeInfo | null;
  hoveredNode: NodeInfo | null;
  progress: ScanProgress | null;
  /** A word for the home screen about what just ended there ("Scan cancelled"). */
  homeNotice: string | null;
}

export function initialSmartScan(): SmartScanState {
  return {
    phase: 'idle',
    junkResult: null,
    duplicatesResult: null,
    largeFilesResult: null,
    activeDetailView: 'summary',
    reviewedSections: [],
    selectedJunkCategories: [],
    selectedJunkItems: [],
    selectedDuplicates: [],
    selectedLargeFiles: [],
    scanId: null,
    progress: null,
    failures: {},
    retrying: null,
    removed: [],
    failedPaths: {},
    undo: { status: 'idle', result: null, error: null },
    largeFilesMinMb: null,
  };
}

export function idleSectionCleanup(): SectionCleanupStates {
  return {
    junk: { status: 'idle', result: null },
    duplicates: { status: 'idle', result: null },
    'large-files': { status: 'idle', result: null },
  };
}

export function initialTaskState(): TaskState {
  return {
    selectedTask: null,
    hasResult: false,
    explorerScanning: false,
    error: null,
    generation: 0,
    smartScan: initialSmartScan(),
    sectionCleanup: idleSectionCleanup(),
    cleaning: false,
    deleteResult: null,
    activeJunkCategory: null,
    activeDuplicateGroup: null,
    explorerResult: null,
    volumes: [],
    selectedVolume: 'home',
    selectedPath: '',
    selectedNode: null,
    hoveredNode: null,
    progress: null,
    homeNotice: null,
  };
}

/**
 * Leaving a task for the home screen. The error text, the volume list, the
 * selected volume and the explorer's zoom level (selected path) stay.
 */
export function returnHome(state: TaskState): TaskState {
  return {
    ...state,
    selectedTask: null,
    hasResult: false,
    explorerScanning: false,
    generation: state.generation + 1,
    smartScan: initialSmartScan(),
    sectionCleanup: idleSectionCleanup(),
    deleteResult: null,
    activeJunkCategory: null,
    activeDuplicateGroup: null,
    explorerResult: null,
    selectedNode: null,
    hoveredNode: null,
    progress: null,
  };
}
