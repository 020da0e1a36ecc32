// Which copies of duplicate files to keep: the strategy read from a
// selection, and the selection a chosen strategy makes.
import type { DuplicateFile, DuplicateGroup } from '../types/records';

export type KeepStrategy = 'all' | 'newest' | 'oldest' | 'custom';
export type AppliedStrategy = Exclude<KeepStrategy, 'custom'>;

export const KEEP_CHOICES: readonly AppliedStrategy[] = ['all', 'newest', 'oldest'];

export const STRATEGY_LABELS: Record<KeepStrategy, string> = {
  all: 'All',
  newest: 'Newest',
  oldest: 'Oldest',
  custom: 'Custom',
};

// A group's order is asked for on every drawing of its row and by every
// strategy over the whole list: it is worked out once per group.
const ORDER = new WeakMap<DuplicateGroup, readonly DuplicateFile[]>();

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
  let marked = 0;
  for (const file of files) if (selected.has(file.path)) marked += 1;
  if (marked === count - 1 && !selected.has(files[count - 1]!.path)) return 'newest';
  if (marked === count - 1 && !selected.has(files[0]!.path)) return 'oldest';
  return marked === 0 ? 'all' : 'custom';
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

/** The copies a strategy removes from one group. */
export function pathsToRemove(group: DuplicateGroup, strategy: AppliedStrategy): string[] {
  const files = filesByCreation(group);
  if (strategy === 'newest') return files.slice(0, -1).map((file) => file.path);
  if (strategy === 'oldest') return files.slice(1).map((file) => file.path);
  return [];
}

/** The whole selection, replaced by the strategy applied to every group. */
export function applyListStrategy(groups: readonly DuplicateGroup[], strategy: AppliedStrategy): string[] {
  const paths: string[] = [];
  if (strategy === 'all') return paths;
  for (const group of groups) {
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
