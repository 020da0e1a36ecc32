import { Star } from 'lucide-react';
import { useCallback, useMemo, useState } from 'react';
import type { TaskState } from '../navigation/state';
import { largeFilesFigure } from '../review/figures';
import { togglePath } from '../review/keepStrategy';
import { isLargeFileSort, sortLargeFiles, SORT_OPTIONS, type LargeFileSort } from '../review/largeFileSort';
import { changeScan } from '../review/navigation';
import { selectAll, selectNone, selectRange } from '../review/listSelection';
import { entryFate } from '../review/removedEntries';
import { largeFilesThreshold } from '../review/summaryView';
import { entryLabel, formatCount } from '../review/text';
import { largeFilesExport } from '../services/exportList';
import { createLogger } from '../services/logger';
import type { Settings } from '../services/settings';
import { formatSize } from '../services/sizes';
import type { TaskActions } from '../tasks/actions';
import { unreadableNotice } from '../review/unreadableNotice';
import { CleanupBanner, ErrorBanner, UnreadableNotice, FILES_BANNER } from '../widgets/Banners';
import { EntryCheckbox, EntryFailure, EntryFateTag, fateClass } from '../widgets/EntryFate';
import { ExportButton } from '../widgets/ExportButton';
import { FileIcon } from '../widgets/FileIcon';
import { LeaveAloneButton } from '../widgets/LeaveAloneButton';
import { RevealButton } from '../widgets/RevealButton';
import { EmptyState, ReviewFrame } from '../widgets/ReviewFrame';
import { useFirstDisplay } from '../widgets/useFirstDisplay';
import { useListKeys } from '../widgets/useListKeys';
import { useWindowedRows } from '../widgets/useWindowedRows';

export interface LargeFilesReviewProps {
  tasks: TaskState;
  actions: TaskActions;
  settings: Settings;
}

const log = createLogger('LargeFiles');
const BANNER = { ...FILES_BANNER, details: true };

export function LargeFilesReview({ tasks, actions, settings }: LargeFilesReviewProps) {
  const scan = tasks.smartScan;
  const result = scan.largeFilesResult;
  const [order, setOrder] = useState<LargeFileSort>('size-desc');
  const files = useMemo(() => sortLargeFiles(result?.files ?? [], order), [result, order]);
  const selected = useMemo(() => new Set(scan.selectedLargeFiles), [scan.selectedLargeFiles]);
  const cleanup = tasks.sectionCleanup['large-files'].result;
  const trashed = useMemo(() => new Set(cleanup?.trashed ?? []), [cleanup]);

  useFirstDisplay(() => {
    log.info(`Large Files page viewed - ${result?.files.length ?? 0} files found`);
  });

  const toggle = useCallback(
    (path: string) =>
      actions.update(changeScan((scan) => ({ selectedLargeFiles: togglePath(scan.selectedLargeFiles, path) }))),
    [actions],
  );
  const paths = useMemo(() => files.map((file) => file.path), [files]);
  const removed = useMemo(() => new Set(scan.removed), [scan.removed]);
  const changeFiles = (change: (selected: string[]) => string[]) =>
    actions.update(changeScan((latest) => ({ selectedLargeFiles: change(latest.selectedLargeFiles) })));
  const rows = useWindowedRows(files.length, 52, files);
  const rowKeys = useListKeys(
    paths,
    toggle,
    (anchor, target) => changeFiles((current) => selectRange(current, paths, anchor, target, removed)),
    rows.focusRow,
  );
  const { start, end, before, after } = rows.window;

  const figure = useMemo(() => largeFilesFigure(result, scan.selectedLargeFiles), [result, scan.selectedLargeFiles]);

  return (
    <ReviewFrame
      section="large-files"
      selectedCount={formatCount(figure.count)}
      selectedSize={figure.size}
      forwardLabel="Finish Review"
      onBack={() => actions.backToSummary('large-files')}
      onForward={() => actions.nextSection('large-files')}
      banners={
        <>
          <ErrorBanner error={tasks.error} />
          <UnreadableNotice notice={unreadableNotice([tasks.smartScan.largeFilesResult])} />
          <CleanupBanner result={cleanup} texts={BANNER} />
        </>
      }
    >
      <section className="review-panel" style={{ flex: 1 }} aria-label="Large files">
        <div className="review-toolbar">
          <span className="review-toolbar-figure">
            <strong>{formatCount(result?.total_count ?? 0)}</strong> {(result?.total_count ?? 0) === 1 ? 'file' : 'files'}
          </span>
          <span className="review-toolbar-figure">
            Total: <strong>{formatSize(result?.total_size ?? 0)}</strong>
          </span>
          <span className="review-bulk">
            <button type="button" className="btn btn-small" onClick={() => changeFiles((current) => selectAll(current, paths, removed))}>
              Select all
            </button>
            <button type="button" className="btn btn-small" onClick={() => changeFiles((current) => selectNone(current, paths))}>
              Select none
            </button>
          </span>
          <label className="review-sort">
            Sort by:
            <select
              value={order}
              onChange={(event) => {
                if (isLargeFileSort(event.target.value)) setOrder(event.target.value);
              }}
            >
              {SORT_OPTIONS.map((option) => (
                <option key={option.value} value={option.value}>
                  {option.label}
                </option>
              ))}
            </select>
          </label>
          <ExportButton what="large files" list={() => largeFilesExport(files)} />
        </div>
        {files.length === 0 ? (
          <EmptyState
            picture={<Star size={56} aria-hidden="true" />}
            heading="No Large Files Found"
            text={`No files larger than ${largeFilesThreshold(scan, settings.largeFiles.minSize)} were found.`}
          />
        ) : (
          <div className="review-table" role="list" aria-label="Large files" ref={rows.scrollRef} onScroll={rows.onScroll}>
            <div className="review-table-head large-grid" aria-hidden="true">
              <span>Delete</span>
              <span />
              <span>File</span>
              <span>Accessed</span>
              <span style={{ textAlign: 'right' }}>Size</span>
              <span />
            </div>
            <div ref={rows.startRef} style={{ height: before }} aria-hidden="true" />
            {files.slice(start, end).map((file, offset) => {
              const index = start + offset;
              const isSelected = selected.has(file.path);
              const fate = entryFate(scan, trashed, file.path);
              return (
                <div
                  key={file.path}
                  ref={rows.rowRef(index)}
                  className={`review-table-row large-grid${isSelected ? ' review-table-row-selected' : ''}${fateClass(fate)}`}
                  data-path={file.path}
                  {...rowKeys(file.path, index)}
                >
                  <EntryCheckbox
                    fate={fate}
                    label={entryLabel('Delete', file.name, file.path)}
                    checked={isSelected}
                    onToggle={() => toggle(file.path)}
                    tabIndex={-1}
                  />
                  <FileIcon icon={file.icon} isPicture={file.icon.startsWith('data:')} />
                  <div className="review-item-text">
                    <div className="review-item-name" title={file.path}>
                      <span className="review-item-name-text">{file.name}</span>
                      <EntryFateTag fate={fate} />
                    </div>
                    <div className="review-item-path" title={file.path}>
                      {file.path}
                    </div>
                    <EntryFailure fate={fate} />
                  </div>
                  <span className="review-cell-muted">{file.last_accessed}</span>
                  <span className="review-cell-size">{formatSize(file.size)}</span>
                  <span className="review-row-actions">
                    <RevealButton path={file.path} log={log} tabIndex={-1} />
                    <LeaveAloneButton
                      path={file.path}
                      log={log}
                      tabIndex={-1}
                      onLeftAlone={(path) =>
                        actions.update(
                          changeScan((latest) => ({
                            selectedLargeFiles: latest.selectedLargeFiles.filter((other) => other !== path),
                          })),
                        )
                      }
                    />
                  </span>
                </div>
              );
            })}
            <div style={{ height: after }} aria-hidden="true" />
          </div>
        )}
      </section>
    </ReviewFrame>
  );
}
