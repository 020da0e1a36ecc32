import { TriangleExclamationPoint } from 'lucide-react';
import type { EntryFate } from '../review/removedEntries';
import { Checkbox, type CheckboxProps } from './Checkbox';

/** The row's check box; a removed entry has none, as it cannot be chosen again. */
export function EntryCheckbox({ fate, ...box }: CheckboxProps & { fate: EntryFate }) {
  if (fate.kind === 'removed') return <span className="review-entry-nocheck" aria-hidden="true" />;
  return <Checkbox {...box} />;
}

/** "Removed" or "In Trash" beside the name of an entry the cleanup took away. */
export function EntryFateTag({ fate }: { fate: EntryFate }) {
  if (fate.kind !== 'removed') return null;
  return <span className="ui-badge review-entry-tag">{fate.trashed ? 'In Trash' : 'Removed'}</span>;
}

/** Why the cleanup left the entry, under its path. */
export function EntryFailure({ fate }: { fate: EntryFate }) {
  if (fate.kind !== 'failed') return null;
  return (
    <div className="review-entry-reason" title={fate.reason}>
      <TriangleExclamationPoint size={12} aria-hidden="true" />
      Not removed: {fate.reason}
    </div>
  );
}

/** Class names of a row for what the cleanup did to it. */
export function fateClass(fate: EntryFate): string {
  return fate.kind === 'removed' ? ' review-entry-removed' : fate.kind === 'failed' ? ' review-entry-failed' : '';
}
