import { File, Folder, TriangleExclamationPoint } from 'lucide-react';
import { useCallback, useMemo, useState, type KeyboardEvent } from 'react';
import type { TaskState } from '../navigation/state';
import { junkFigure } from '../review/figures';
import { movedFocus, selectNone, selectRange } from '../review/listSelection';
import {
  categorySelection,
  changeItems,
  isItemSelected,
  needsConfirmation,
  toggleCategory,
  toggleItem,
  type JunkSelection,
} from '../review/junkSelection';
import { changeScan } from '../review/navigation';
import { entryFate, remainingCategory, type EntryFate } from '../review/removedEntries';
import { entryLabel, fileCount, formatCount } from '../review/text';
import { junkExport } from '../services/exportList';
import { createLogger } from '../services/logger';
import type { Settings } from '../services/settings';
import { formatSize } from '../services/sizes';
import type { TaskActions } from '../tasks/actions';
import type { JunkCategory } from '../types/records';
import { unreadableNotice } from '../review/unreadableNotice';
import { CleanupBanner, ErrorBanner, UnreadableNotice, JUNK_BANNER } from '../widgets/Banners';
import { ConfirmDialog } from '../widgets/ConfirmDialog';
import { LeaveAloneButton } from '../widgets/LeaveAloneButton';
import { EntryCheckbox, EntryFailure, EntryFateTag, fateClass } from '../widgets/EntryFate';
import { ExportButton } from '../widgets/ExportButton';
import { ReviewFrame } from '../widgets/ReviewFrame';
import { useFirstDisplay } from '../widgets/useFirstDisplay';
import { useListKeys } from '../widgets/useListKeys';
import { useWindowedRows } from '../widgets/useWindowedRows';

export interface JunkReviewProps {
  tasks: TaskState;
  actions: TaskActions;
  settings: Settings;
}

const log = createLogger('JunkScanner');

function categoryLine(category: JunkCategory): string {
  if (category.items.length === 0) return 'Empty';
  return `${formatSize(category.size)} • ${fileCount(category.file_count)}`;
}

export function JunkReview({ tasks, actions }: JunkReviewProps) {
  const scan = tasks.smartScan;
  const result = scan.junkResult;
  const categories = result?.categories ?? [];
  const active = categories.find((category) => category.id === tasks.activeJunkCategory) ?? null;
  const [confirming, setConfirming] = useState<JunkCategory | null>(null);
  const removed = useMemo(() => new Set(scan.removed), [scan.removed]);
  const cleanup = tasks.sectionCleanup.junk.result;

  useFirstDisplay(() => {
    log.info(`Junk Scanner page viewed - ${categories.length} categories, ${result?.total_size ?? 0} bytes total`);
  });

  const changeSelection = useCallback(
    (change: (selection: JunkSelection) => JunkSelection) =>
      actions.update(changeScan(change)),
    [actions],
  );

  const requestCategoryToggle = (shown: JunkCategory) => {
    const category = remainingCategory(shown, removed);
    if (needsConfirmation(category, scan)) {
      log.debug(`Showing confirmation for at-risk category: ${category.id}`);
      setConfirming(category);
      return;
    }
    changeSelection((selection) => toggleCategory(category, selection));
  };

  const confirm = () => {
    if (!confirming) return;
    log.info(`At-risk category confirmed: ${confirming.id}`);
    const category = confirming;
    setConfirming(null);
    changeSelection((selection) => toggleCategory(category, selection));
  };
  const cancel = useCallback(() => setConfirming(null), []);

  const figure = junkFigure(scan.junkResult, scan);

  const activeIndex = Math.max(0, categories.findIndex((category) => category.id === active?.id));
  const activateCategory = (id: string) => actions.update((s) => (s.activeJunkCategory === id ? s : { ...s, activeJunkCategory: id }));
  // One tab stop for the categories; the arrows move through them and the
  // items shown follow.
  const onCategoryKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const next = movedFocus(event.key, activeIndex, categories.length);
    const category = next === null ? undefined : categories[next];
    if (!category) return;
    event.preventDefault();
    activateCategory(category.id);
    event.currentTarget.querySelector<HTMLElement>(`[data-category="${CSS.escape(category.id)}"]`)?.focus();
  };

  return (
    <ReviewFrame
      section="junk"
      selectedCount={formatCount(figure.count)}
      selectedSize={figure.size}
      forwardLabel="Next: Duplicates"
      onBack={() => actions.backToSummary('junk')}
      onForward={() => actions.nextSection('junk')}
      banners={
        <>
          <ErrorBanner error={tasks.error} />
          <UnreadableNotice notice={unreadableNotice([tasks.smartScan.junkResult])} />
          <CleanupBanner result={cleanup} texts={JUNK_BANNER} />
        </>
      }
    >
      <div className="review-columns">
        <section className="review-panel" aria-label="Categories">
          <div className="review-panel-head">
            <h2>
              Categories<span className="review-count">{categories.length}</span>
            </h2>
            <ExportButton what="junk" list={() => junkExport(categories)} />
          </div>
          <div className="review-list" role="list" aria-label="Junk categories" onKeyDown={onCategoryKey}>
            {categories.map((category, index) => {
              const state = categorySelection(remainingCategory(category, removed), scan);
              const isActive = category.id === active?.id;
              // A category whose every item went is shown as removed as a whole.
              const fate: EntryFate =
                category.items.length > 0 && category.items.every((item) => removed.has(item.path))
                  ? { kind: 'removed', trashed: false }
                  : { kind: 'present' };
              return (
                <div
                  key={category.id}
                  className={`review-row${isActive ? ' review-row-active' : ''}${fateClass(fate)}`}
                  role="listitem"
                  tabIndex={index === activeIndex ? 0 : -1}
                  aria-current={isActive || undefined}
                  data-category={category.id}
                  onClick={() => activateCategory(category.id)}
                  onKeyDown={(event) => {
                    if (event.target !== event.currentTarget) return;
                    if (event.key === 'Enter') activateCategory(category.id);
                    else if (event.key === ' ' && category.items.length > 0 && fate.kind !== 'removed') requestCategoryToggle(category);
                    else return;
                    event.preventDefault();
                  }}
                >
                  <EntryCheckbox
                    fate={fate}
                    label={`Select ${category.name}`}
                    checked={state === 'full'}
                    partial={state === 'partial'}
                    disabled={category.items.length === 0}
                    onToggle={() => requestCategoryToggle(category)}
                    tabIndex={-1}
                  />
                  <span className="ui-emoji" aria-hidden="true">
                    {category.icon}
                  </span>
                  <span className="review-row-text">
                    <span className="review-row-name" title={category.name}>
                      <span className="review-item-name-text">{category.name}</span>
                      {!category.safe_to_delete && (
                        <TriangleExclamationPoint size={14} className="review-row-warning" aria-label="Review before removing" />
                      )}
                    </span>
                    <span className="review-row-sub">
                      {categoryLine(category)}
                      <EntryFateTag fate={fate} />
                    </span>
                  </span>
                  <span className="review-chevron" aria-hidden="true">
                    ›
                  </span>
                </div>
              );
            })}
          </div>
        </section>

        <section className="review-panel" aria-label="Category details">
          {active ? (
            <CategoryDetail
              key={active.id}
              category={active}
              scan={scan}
              removed={removed}
              changeSelection={changeSelection}
              onSelectAll={() => {
                if (categorySelection(remainingCategory(active, removed), scan) !== 'full') requestCategoryToggle(active);
              }}
            />
          ) : (
            <div className="review-placeholder">
              <span className="review-placeholder-picture">👈</span>
              Select a category to view files
            </div>
          )}
        </section>
      </div>

      {confirming && (
        <ConfirmDialog
          title="Review Required"
          cancelLabel="Cancel"
          confirmLabel="I understand, select anyway"
          onCancel={cancel}
          onConfirm={confirm}
        >
          <p>
            <strong>{confirming.name}</strong> contains data that may be important.
          </p>
          <p>{confirming.description}</p>
        </ConfirmDialog>
      )}
    </ReviewFrame>
  );
}

interface CategoryDetailProps {
  category: JunkCategory;
  scan: TaskState['smartScan'];
  removed: ReadonlySet<string>;
  changeSelection: (change: (selection: JunkSelection) => JunkSelection) => void;
  /** Selecting a whole category may ask the user first. */
  onSelectAll: () => void;
}

const NOTHING_TRASHED: ReadonlySet<string> = new Set();

function CategoryDetail({ category, scan, removed, changeSelection, onSelectAll }: CategoryDetailProps) {
  const remaining = remainingCategory(category, removed);
  const toggle = (path: string) => changeSelection((current) => toggleItem(remaining, path, current));
  const paths = category.items.map((item) => item.path);
  const rows = useWindowedRows(paths.length, 52, category.items);
  const rowKeys = useListKeys(
    paths,
    toggle,
    (anchor, target) =>
      changeSelection((current) => changeItems(remaining, current, (items) => selectRange(items, paths, anchor, target, removed))),
    rows.focusRow,
  );
  const { start, end, before, after } = rows.window;
  const selectNoItems = () => changeSelection((current) => changeItems(remaining, current, (items) => selectNone(items, paths)));
  return (
    <>
      <div className="review-detail-head">
        <span className="review-big-icon" aria-hidden="true">
          {category.icon}
        </span>
        <div>
          <h2>{category.name}</h2>
          <div className="review-detail-meta">
            <span>
              {fileCount(category.file_count)} • {formatSize(category.size)}
            </span>
            {!category.safe_to_delete && (
              <span className="ui-badge ui-badge-warning">
                <TriangleExclamationPoint size={12} aria-hidden="true" />
                Review Before Removing
              </span>
            )}
          </div>
          <p className="review-detail-text">{category.description}</p>
          {category.items.length > 0 && (
            <span className="review-bulk">
              <button type="button" className="btn btn-small" onClick={onSelectAll}>
                Select all
              </button>
              <button type="button" className="btn btn-small" onClick={selectNoItems}>
                Select none
              </button>
            </span>
          )}
        </div>
      </div>
      {category.items.length === 0 ? (
        <div className="review-placeholder">
          <span className="review-placeholder-picture">📭</span>
          No items found in this category
        </div>
      ) : (
        <div
          className="review-list"
          role="list"
          aria-label={`Items of ${category.name}`}
          ref={rows.scrollRef}
          onScroll={rows.onScroll}
        >
          <div ref={rows.startRef} style={{ height: before }} aria-hidden="true" />
          {category.items.slice(start, end).map((item, offset) => {
            const index = start + offset;
            // Junk is never moved to the Trash.
            const fate = entryFate(scan, NOTHING_TRASHED, item.path);
            return (
            <div
              key={item.path}
              ref={rows.rowRef(index)}
              className={`review-item${fateClass(fate)}`}
              data-path={item.path}
              {...rowKeys(item.path, index)}
            >
              <EntryCheckbox
                fate={fate}
                label={entryLabel('Select', item.name, item.path)}
                checked={isItemSelected(remaining, item, scan)}
                onToggle={() => toggle(item.path)}
                tabIndex={-1}
              />
              {item.is_directory ? (
                <Folder size={18} className="review-item-folder" aria-hidden="true" />
              ) : (
                <File size={18} className="review-item-file" aria-hidden="true" />
              )}
              <div className="review-item-text">
                <div className="review-item-name" title={item.path}>
                  <span className="review-item-name-text">{item.name}</span>
                  <EntryFateTag fate={fate} />
                </div>
                <div className="review-item-path" title={item.path}>
                  {item.path}
                </div>
                <EntryFailure fate={fate} />
              </div>
              <span className="review-item-size">{formatSize(item.size)}</span>
              {item.path.startsWith('/') && (
                <LeaveAloneButton
                  path={item.path}
                  log={log}
                  tabIndex={-1}
                  onLeftAlone={() => {
                    if (isItemSelected(remaining, item, scan)) toggle(item.path);
                  }}
                />
              )}
            </div>
            );
          })}
          <div style={{ height: after }} aria-hidden="true" />
        </div>
      )}
    </>
  );
}
