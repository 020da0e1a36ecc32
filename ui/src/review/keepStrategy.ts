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

/** Oldest first; copies created at the same moment keep their listed order. */
export function filesByCreation(group: DuplicateGroup): DuplicateFile[] {
  return [...group.files].sort((a, b) => a.created_timestamp - b.created_timestamp);
}

export function groupStrategy(group: DuplicateGroup, selected: ReadonlySet<string>): KeepStrategy {
  const files = filesByCreation(group);
  if (files.length < 2) return 'all';
  const marks = files.map((file) => selected.has(file.path));
  const last = marks.length - 1;
  if (!marks[last] && marks.slice(0, last).every(Boolean)) return 'newest';
  if (!marks[0] && marks.slice(1).every(Boolean)) return 'oldest';
  if (marks.every((mark) => !mark)) return 'all';
  return 'custom';
}

/** The strategy every group shares, "custom" when they differ, "all" without groups. */
export function listStrategy(groups: readonly DuplicateGroup[], selected: ReadonlySet<string>): KeepStrategy {
  const strategies = new Set(groups.map((group) => groupStrategy(group, selected)));
  if (strategies.size === 0) return 'all';
  return strategies.size === 1 ? [...strategies][0]! : 'custom';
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
  return groups.flatMap((group) => pathsToRemove(group, strategy));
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
