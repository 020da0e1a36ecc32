// Which copies of duplicate files to keep: the strategy read from a
// selection, and the selection a chosen strategy makes.
import type { DuplicateFile, DuplicateGroup } from '../types/records';

export type KeepStrategy = 'all' | 'newest' | 'oldest' | 'reference' | 'custom';
export type AppliedStrategy = Exclude<KeepStrategy, 'custom'>;

export const KEEP_CHOICES: readonly AppliedStrategy[] = ['all', 'newest', 'oldest', 'reference'];

export const STRATEGY_LABELS: Record<KeepStrategy, string> = {
  all: 'All',
  newest: 'Newest',
  oldest: 'Oldest',
  reference: 'Keep the copy in a reference folder',
  custom: 'Custom',
};

// A group's order is asked for on every drawing of its row and by every
// strategy over the whole list: it is worked out once per group.
const ORDER = new WeakMap<DuplicateGroup, readonly DuplicateFile[]>();

/** A copy in a reference folder: never ticked, whatever the strategy or the click. */
export function isLocked(file: DuplicateFile): boolean {
  return file.in_reference_folder === true;
}

function hasReferenceCopy(group: DuplicateGroup): boolean {
  return group.files.some(isLocked);
}

/** Oldest first; copies created at the same moment keep their listed order. */
export function filesByCreation(group: DuplicateGroup): readonly DuplicateFile[] {
  let files = ORDER.get(group);
  if (files === undefined) {
    files = [...group.files].sort((a, b) => a.created_timestamp - b.created_timestamp);
    ORDER.set(group, files);
  }
  return files;
}

export function groupStrategy(group: DuplicateGroup, selected: ReadonlySet<string>): KeepStrategy {
  const files = filesByCreation(group);
  const count = files.length;
  if (count < 2) return 'all';
  if (!hasReferenceCopy(group)) {
    // Counting is enough where every copy can be ticked, and costs nothing per group.
    let ticked = 0;
    for (const file of files) if (selected.has(file.path)) ticked += 1;
    if (ticked === count - 1 && !selected.has(files[count - 1]!.path)) return 'newest';
    if (ticked === count - 1 && !selected.has(files[0]!.path)) return 'oldest';
    return ticked === 0 ? 'all' : 'custom';
  }
  const marked = files.filter((file) => selected.has(file.path)).map((file) => file.path);
  if (marked.length === 0) return 'all';
  const same = (strategy: AppliedStrategy) => {
    const wanted = pathsToRemove(group, strategy);
    return wanted.length === marked.length && wanted.every((path, index) => path === marked[index]);
  };
  // Where a reference copy is kept, that is what the user sees chosen.
  const order: AppliedStrategy[] = hasReferenceCopy(group) ? ['reference', 'newest', 'oldest'] : ['newest', 'oldest'];
  return order.find(same) ?? 'custom';
}

/** The strategy every group shares, "custom" when they differ, "all" without groups. */
export function listStrategy(groups: readonly DuplicateGroup[], selected: ReadonlySet<string>): KeepStrategy {
  let shared: KeepStrategy | null = null;
  for (const group of groups) {
    const strategy = groupStrategy(group, selected);
    if (shared === null) shared = strategy;
    else if (strategy !== shared) return 'custom';
  }
  return shared ?? 'all';
}

/** The copies a strategy removes from one group, oldest first; reference copies never. */
export function pathsToRemove(group: DuplicateGroup, strategy: AppliedStrategy): string[] {
  const files = filesByCreation(group);
  let chosen: readonly DuplicateFile[] = [];
  if (strategy === 'newest') chosen = files.slice(0, -1);
  if (strategy === 'oldest') chosen = files.slice(1);
  // A group without a reference copy keeps all of its copies.
  if (strategy === 'reference' && hasReferenceCopy(group)) chosen = files;
  return chosen.filter((file) => !isLocked(file)).map((file) => file.path);
}

/** The whole selection, replaced by the strategy applied to every group. */
export function applyListStrategy(groups: readonly DuplicateGroup[], strategy: AppliedStrategy): string[] {
  const paths: string[] = [];
  if (strategy === 'all') return paths;
  for (const group of groups) {
    if (strategy === 'reference' || hasReferenceCopy(group)) {
      paths.push(...pathsToRemove(group, strategy));
      continue;
    }
    const files = filesByCreation(group);
    const keep = strategy === 'newest' ? files.length - 1 : 0;
    for (let index = 0; index < files.length; index += 1) if (index !== keep) paths.push(files[index]!.path);
  }
  return paths;
}

/** The selection with one group's choice redone; other groups untouched. */
export function applyGroupStrategy(selected: readonly string[], group: DuplicateGroup, strategy: AppliedStrategy): string[] {
  const own = new Set(group.files.map((file) => file.path));
  return [...selected.filter((path) => !own.has(path)), ...pathsToRemove(group, strategy)];
}

/** True when no copy of the group would be left. */
export function removesEveryCopy(group: DuplicateGroup, selected: ReadonlySet<string>): boolean {
  return group.files.length > 0 && group.files.every((file) => selected.has(file.path));
}

export function togglePath(selected: readonly string[], path: string): string[] {
  return selected.includes(path) ? selected.filter((other) => other !== path) : [...selected, path];
}

/** The reference folder that holds `path` (the longest that does), for the lock's tooltip. */
export function referenceFolderOf(path: string, folders: readonly string[]): string | null {
  const holding = folders.filter((folder) => folder === '/' || path === folder || path.startsWith(`${folder}/`));
  return holding.sort((a, b) => b.length - a.length)[0] ?? null;
}
