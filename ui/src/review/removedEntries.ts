// Entries a cleanup removed (or moved to the Trash) stay in the lists, shown
// as removed, and can never be selected again; entries it could not remove
// keep their row with the reason.
import type { SmartScanState } from '../navigation/state';
import type { DuplicateGroup, JunkCategory } from '../types/records';

export type EntryFate = { kind: 'present' } | { kind: 'removed'; trashed: boolean } | { kind: 'failed'; reason: string };

/** What the cleanup did to one path. */
export function entryFate(
  scan: Pick<SmartScanState, 'removed' | 'failedPaths'>,
  trashed: ReadonlySet<string>,
  path: string,
): EntryFate {
  if (scan.removed.includes(path)) return { kind: 'removed', trashed: trashed.has(path) };
  const reason = scan.failedPaths[path];
  return reason === undefined ? { kind: 'present' } : { kind: 'failed', reason };
}

/** The category as the selection sees it: only items still there. */
export function remainingCategory(category: JunkCategory, removed: ReadonlySet<string>): JunkCategory {
  if (!category.items.some((item) => removed.has(item.path))) return category;
  return { ...category, items: category.items.filter((item) => !removed.has(item.path)) };
}

/** The group as the keep strategies see it: only copies still there. */
export function remainingGroup(group: DuplicateGroup, removed: ReadonlySet<string>): DuplicateGroup {
  if (!group.files.some((file) => removed.has(file.path))) return group;
  return { ...group, files: group.files.filter((file) => !removed.has(file.path)) };
}

/**
 * The selection without removed paths. A category selected as a whole that
 * lost items turns into the list of the items it still has, so the whole
 * selection never reaches a removed path again.
 */
export function dropRemoved(scan: SmartScanState): SmartScanState {
  if (scan.removed.length === 0) return scan;
  const removed = new Set(scan.removed);
  const keep = (paths: string[]) => paths.filter((path) => !removed.has(path));
  const wholes: string[] = [];
  const items = new Set(keep(scan.selectedJunkItems));
  for (const id of scan.selectedJunkCategories) {
    const category = scan.junkResult?.categories.find((candidate) => candidate.id === id);
    const remaining = category ? remainingCategory(category, removed) : null;
    if (!category || remaining === category) {
      wholes.push(id);
      continue;
    }
    for (const item of remaining!.items) items.add(item.path);
  }
  return {
    ...scan,
    selectedJunkCategories: wholes,
    selectedJunkItems: [...items],
    selectedDuplicates: keep(scan.selectedDuplicates),
    selectedLargeFiles: keep(scan.selectedLargeFiles),
  };
}
