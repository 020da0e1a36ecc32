// What a cleanup will do and did, path by path: the lines of the confirmation,
// which sections go to the Trash, and which paths a deletion answer removed
// or left with a reason.
import { SECTIONS, type SectionName, type SmartScanState, type TaskState } from '../navigation/state';
import type { DeletedFiles } from '../services/settings';
import { formatSize } from '../services/sizes';
import type { DeleteResult, JunkItem } from '../types/records';
import { cleanupPlan } from './cleanupPlan';
import { smartScanFigures } from './figures';
import { selectedJunkItems } from './junkSelection';
import { countOf, formatCount } from './text';

/** Emptying caches into the Trash would free nothing: junk is always removed for good. */
export function sendsToTrash(section: SectionName, deletedFiles: DeletedFiles): boolean {
  return section !== 'junk' && deletedFiles === 'trash';
}

const NOUNS: Record<SectionName, [string, string]> = {
  junk: ['junk file', 'junk files'],
  duplicates: ['duplicate copy', 'duplicate copies'],
  'large-files': ['large file', 'large files'],
};

/** The junk category that stands for the user's own Trash. */
export const TRASH_CATEGORY = 'trash';

/**
 * One line per section with something selected: "2 duplicate copies, 3.0 MB —
 * moved to Trash". Junk counts files, as its review does; the Trash category
 * has a line of its own, since it empties the user's Trash for good.
 */
export function confirmationLines(scan: SmartScanState, deletedFiles: DeletedFiles): string[] {
  const plan = cleanupPlan(scan);
  const figures = smartScanFigures(scan).sections;
  const trashItems = new Set(scan.junkResult?.categories.find((category) => category.id === TRASH_CATEGORY)?.items.map((item) => item.path));
  const junk = selectedJunkItems(scan.junkResult, scan);
  const emptied = junk.filter((item) => trashItems.has(item.path));
  const total = (items: readonly JunkItem[], of: (item: JunkItem) => number) => items.reduce((sum, item) => sum + of(item), 0);
  const line = (section: SectionName, count: number, size: number) =>
    `${formatCount(count)} ${NOUNS[section][count === 1 ? 0 : 1]}, ${formatSize(size)} — ${
      sendsToTrash(section, deletedFiles) ? 'moved to Trash' : 'deleted permanently'
    }`;
  const lines: string[] = [];
  for (const section of SECTIONS) {
    if (plan[section].length === 0) continue;
    if (section !== 'junk') {
      lines.push(line(section, plan[section].length, figures[section].size));
      continue;
    }
    const rest = junk.filter((item) => !trashItems.has(item.path));
    if (rest.length > 0) lines.push(line('junk', total(rest, (item) => item.file_count), total(rest, (item) => item.size)));
    if (emptied.length > 0) {
      lines.push(`Empty the Trash: ${countOf(emptied.length, 'item')}, ${formatSize(total(emptied, (item) => item.size))} — cannot be undone`);
    }
  }
  return lines;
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
