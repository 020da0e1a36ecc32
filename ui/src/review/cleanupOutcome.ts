// What a cleanup will do and did, path by path: the lines of the confirmation,
// which sections go to the Trash, and which paths a deletion answer removed
// or left with a reason.
import { SECTIONS, type SectionName, type SmartScanState, type TaskState } from '../navigation/state';
import type { DeletedFiles } from '../services/settings';
import { formatSize } from '../services/sizes';
import type { DeleteResult } from '../types/records';
import { cleanupPlan } from './cleanupPlan';
import { smartScanFigures } from './figures';
import { formatCount } from './text';

/** Emptying caches into the Trash would free nothing: junk is always removed for good. */
export function sendsToTrash(section: SectionName, deletedFiles: DeletedFiles): boolean {
  return section !== 'junk' && deletedFiles === 'trash';
}

const NOUNS: Record<SectionName, [string, string]> = {
  junk: ['junk item', 'junk items'],
  duplicates: ['duplicate copy', 'duplicate copies'],
  'large-files': ['large file', 'large files'],
};

/** One line per section with something selected: "2 duplicate copies, 3.0 MB — moved to Trash". */
export function confirmationLines(scan: SmartScanState, deletedFiles: DeletedFiles): string[] {
  const plan = cleanupPlan(scan);
  const figures = smartScanFigures(scan).sections;
  return SECTIONS.filter((section) => plan[section].length > 0).map((section) => {
    const count = plan[section].length;
    const noun = NOUNS[section][count === 1 ? 0 : 1];
    const fate = sendsToTrash(section, deletedFiles) ? 'moved to Trash' : 'deleted permanently';
    return `${formatCount(count)} ${noun}, ${formatSize(figures[section].size)} — ${fate}`;
  });
}

export interface PathOutcomes {
  removed: string[];
  /** Path to the reason it stayed. */
  failed: Record<string, string>;
}

/**
 * Failures read "{path}: {reason}"; a path may itself hold ": ", so the
 * longest sent path that starts the text names it. A failure that names no
 * sent path in an answer that removed nothing (the whole request refused)
 * holds back every path sent.
 */
export function pathOutcomes(sent: readonly string[], result: DeleteResult): PathOutcomes {
  const failed: Record<string, string> = {};
  const byLength = [...sent].sort((a, b) => b.length - a.length);
  for (const text of result.failed) {
    const path = byLength.find((candidate) => text.startsWith(`${candidate}: `));
    if (path !== undefined) {
      failed[path] = text.slice(path.length + 2);
      continue;
    }
    if (result.deleted_count > 0) continue;
    for (const other of sent) failed[other] ??= text;
  }
  return { removed: sent.filter((path) => !(path in failed)), failed };
}

/** Every path this cleanup moved to the Trash, section by section. */
export function trashedPaths(state: Pick<TaskState, 'sectionCleanup'>): string[] {
  return SECTIONS.flatMap((section) => state.sectionCleanup[section].result?.trashed ?? []);
}
