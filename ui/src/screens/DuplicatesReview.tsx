import { Info, Lock, Star, TriangleExclamationPoint } from 'lucide-react';
import { memo, useCallback, useEffect, useMemo, useState, type KeyboardEvent } from 'react';
import { errorText, readPicture, releasePicture } from '../bridge';
import type { TaskState } from '../navigation/state';
import { duplicatesFigure } from '../review/figures';
import {
  applyGroupStrategy,
  applyListStrategy,
  filesByCreation,
  groupStrategy,
  isLocked,
  listStrategy,
  referenceFolderOf,
  removesEveryCopy,
  STRATEGY_LABELS,
  togglePath,
  type AppliedStrategy,
} from '../review/keepStrategy';
import { changeScan } from '../review/navigation';
import { movedFocus, selectRange } from '../review/listSelection';
import { distinguishingPaths } from '../review/pathDisplay';
import { createPreviewLoader, type PreviewLoader } from '../review/previewLoader';
import { entryFate, remainingGroup, type EntryFate } from '../review/removedEntries';
import { countOf, createdTexts, entryLabel, formatCount, isIconUrl, isPreviewable } from '../review/text';
import { DEMO_HOME } from '../services/demoData';
import { duplicatesExport } from '../services/exportList';
import { createLogger } from '../services/logger';
import type { Settings } from '../services/settings';
import { formatSize } from '../services/sizes';
import { getUserRules } from '../services/userRules';
import type { TaskActions } from '../tasks/actions';
import type { DuplicateGroup } from '../types/records';
import { unreadableNotice } from '../review/unreadableNotice';
import { CleanupBanner, ErrorBanner, UnreadableNotice, FILES_BANNER } from '../widgets/Banners';
import { EntryCheckbox, EntryFailure, EntryFateTag, fateClass } from '../widgets/EntryFate';
import { ExportButton } from '../widgets/ExportButton';
import { FileIcon } from '../widgets/FileIcon';
import { KeepSelector } from '../widgets/KeepSelector';
import { LeaveAloneButton } from '../widgets/LeaveAloneButton';
import { RevealButton } from '../widgets/RevealButton';
import { EmptyState, ReviewFrame } from '../widgets/ReviewFrame';
import { useFirstDisplay } from '../widgets/useFirstDisplay';
import { useListKeys } from '../widgets/useListKeys';
import { useWindowedRows } from '../widgets/useWindowedRows';

export interface DuplicatesReviewProps {
  tasks: TaskState;
  actions: TaskActions;
  settings: Settings;
}

const log = createLogger('Duplicates');
const DEMO_PREVIEW = './demo-preview.jpg';

export function DuplicatesReview({ tasks, actions }: DuplicatesReviewProps) {
  const scan = tasks.smartScan;
  const result = scan.duplicatesResult;
  const groups = result?.groups ?? [];
  const selected = useMemo(() => new Set(scan.selectedDuplicates), [scan.selectedDuplicates]);
  const active = groups.find((group) => group.id === tasks.activeDuplicateGroup) ?? null;
  const removed = useMemo(() => new Set(scan.removed), [scan.removed]);
  // The keep strategies choose among the copies still there.
  const remaining = useMemo(() => groups.map((group) => remainingGroup(group, removed)), [groups, removed]);
  const cleanup = tasks.sectionCleanup.duplicates.result;
  const previews = useMemo(() => createPreviewLoader(readPicture, { release: releasePicture }), []);
  useEffect(() => () => previews.clear(), [previews]);
  const trashed = useMemo(() => new Set(cleanup?.trashed ?? []), [cleanup]);
  // Only to name the folder in the lock's tooltip: the scan marks the copies.
  const [referenceFolders, setReferenceFolders] = useState<string[]>([]);
  useEffect(() => {
    getUserRules()
      .then((rules) => setReferenceFolders(rules.reference_folders))
      .catch((error: unknown) => log.warn(`Failed to load the rules: ${errorText(error)}`));
  }, []);

  useFirstDisplay(() => {
    log.info(`Duplicates page viewed - ${groups.length} groups, ${result?.total_wasted_space ?? 0} bytes wasted`);
  });

  const changeSelection = useCallback(
    (change: (selected: string[]) => string[]) =>
      actions.update(changeScan((scan) => ({ selectedDuplicates: change(scan.selectedDuplicates) }))),
    [actions],
  );

  // Over every group: worked out when the selection changes, not on each drawing.
  const figure = useMemo(() => duplicatesFigure(result, scan.selectedDuplicates), [result, scan.selectedDuplicates]);
  const listChoice = useMemo(() => listStrategy(remaining, selected), [remaining, selected]);
  const activate = useCallback(
    (id: string) => actions.update((s) => (s.activeDuplicateGroup === id ? s : { ...s, activeDuplicateGroup: id })),
    [actions],
  );

  return (
    <ReviewFrame
      section="duplicates"
      selectedCount={formatCount(figure.count)}
      selectedSize={figure.size}
      forwardLabel="Next: Large Files"
      onBack={() => actions.backToSummary('duplicates')}
      onForward={() => actions.nextSection('duplicates')}
      banners={
        <>
          <ErrorBanner error={tasks.error} />
          <UnreadableNotice notice={unreadableNotice([tasks.smartScan.duplicatesResult])} />
          <CleanupBanner result={cleanup} texts={FILES_BANNER} />
        </>
      }
    >
      {groups.length === 0 ? (
        <EmptyState
          picture={<Star size={56} aria-hidden="true" />}
          heading="No Duplicates Found"
          text="Great news! No duplicate files were detected."
        />
      ) : (
        <>
          <div className="review-notice">
            <Info size={18} aria-hidden="true" />
            <div>
              <p>
                This shows identical copies of files, perhaps from downloading the same file twice or copying files
                without removing the originals.
              </p>
              <p>
                Choose which duplicates to keep and which to delete. Check file paths before deleting as some copies may be
                intentional.
              </p>
            </div>
          </div>
          <div className="review-columns">
            <section className="review-panel" aria-label="Duplicate Groups">
              <div className="review-panel-head">
                <div>
                  <h2>Duplicate Groups</h2>
                  <div className="review-panel-sub">
                    {countOf(result?.total_groups ?? 0, 'group')} • {formatSize(result?.total_wasted_space ?? 0)} wasted
                  </div>
                </div>
                <KeepSelector
                  strategy={listChoice}
                  onChoose={(choice) => changeSelection(() => applyListStrategy(remaining, choice))}
                />
                <ExportButton what="duplicates" list={() => duplicatesExport(groups)} />
              </div>
              <GroupList
                groups={groups}
                remaining={remaining}
                selected={selected}
                activeId={active?.id ?? null}
                onActivate={activate}
              />
            </section>
            <section className="review-panel" aria-label="Group details">
              {active ? (
                <GroupDetail
                  key={active.id}
                  group={active}
                  selected={selected}
                  fateOf={(path) => entryFate(scan, trashed, path)}
                  previews={previews}
                  referenceFolders={referenceFolders}
                  onChoose={(choice) =>
                    changeSelection((current) => applyGroupStrategy(current, remainingGroup(active, removed), choice))
                  }
                  onToggle={(path) => changeSelection((current) => togglePath(current, path))}
                  onChange={changeSelection}
                />
              ) : (
                <div className="review-placeholder">
                  <span className="review-placeholder-picture">👈</span>
                  Select a group to see duplicate files
                </div>
              )}
            </section>
          </div>
        </>
      )}
    </ReviewFrame>
  );
}

interface GroupListProps {
  groups: readonly DuplicateGroup[];
  /** The groups as the keep strategies see them (removed copies left out). */
  remaining: readonly DuplicateGroup[];
  selected: ReadonlySet<string>;
  activeId: string | null;
  onActivate: (id: string) => void;
}

/**
 * The groups, drawn only where in view: one tab stop, the arrow keys move
 * through the groups and the details follow the focus.
 */
function GroupList({ groups, remaining, selected, activeId, onActivate }: GroupListProps) {
  const rows = useWindowedRows(groups.length, 64, groups);
  const activeIndex = useMemo(() => Math.max(0, groups.findIndex((group) => group.id === activeId)), [groups, activeId]);
  const { start, end, before, after } = rows.window;

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const next = movedFocus(event.key, activeIndex, groups.length);
    if (next === null) return;
    event.preventDefault();
    const group = groups[next];
    if (group) onActivate(group.id);
    rows.focusRow(next);
  };

  return (
    <div
      className="review-list"
      role="listbox"
      aria-label="Duplicate groups"
      ref={rows.scrollRef}
      onScroll={rows.onScroll}
      onKeyDown={onKeyDown}
    >
      <div ref={rows.startRef} style={{ height: before }} aria-hidden="true" />
      {groups.slice(start, end).map((group, offset) => {
        const index = start + offset;
        return (
          <GroupRow
            key={group.id}
            group={group}
            left={remaining[index] ?? group}
            selected={selected}
            index={index}
            count={groups.length}
            isActive={group.id === activeId}
            isTabStop={index === activeIndex}
            rowRef={rows.rowRef(index)}
            onActivate={onActivate}
          />
        );
      })}
      <div style={{ height: after }} aria-hidden="true" />
    </div>
  );
}

interface GroupRowProps {
  group: DuplicateGroup;
  left: DuplicateGroup;
  selected: ReadonlySet<string>;
  index: number;
  count: number;
  isActive: boolean;
  isTabStop: boolean;
  rowRef: (element: HTMLElement | null) => void;
  onActivate: (id: string) => void;
}

// Lucide's "files" icon written out once: its component works out the same
// attributes and classes again for every row that comes into view, over a
// quarter of what a scrolled frame allocated.
const GROUP_ICON = (
  <svg
    className="review-item-file"
    width={22}
    height={22}
    viewBox="0 0 24 24"
    fill="none"
    stroke="currentColor"
    strokeWidth={2}
    strokeLinecap="round"
    strokeLinejoin="round"
    aria-hidden="true"
  >
    <path d="M15 2h-4a2 2 0 0 0-2 2v11a2 2 0 0 0 2 2h8a2 2 0 0 0 2-2V8" />
    <path d="M16.706 2.706A2.4 2.4 0 0 0 15 2v5a1 1 0 0 0 1 1h5a2.4 2.4 0 0 0-.706-1.706z" />
    <path d="M5 7a2 2 0 0 0-2 2v11a2 2 0 0 0 2 2h8a2 2 0 0 0 1.732-1" />
  </svg>
);

/**
 * One group of the list. Memoised: a scroll draws the rows coming into view
 * and leaves the others alone.
 */
const GroupRow = memo(function GroupRow(props: GroupRowProps) {
  const { group, left, selected, index, count, isActive, isTabStop, rowRef, onActivate } = props;
  const first = group.files[0];
  const marked = group.files.some((file) => selected.has(file.path));
  return (
    <div
      ref={rowRef}
      className={`review-row${isActive ? ' review-row-active' : ''}${marked ? ' review-row-marked' : ''}`}
      role="option"
      aria-selected={isActive}
      aria-setsize={count}
      aria-posinset={index + 1}
      tabIndex={isTabStop ? 0 : -1}
      data-group={group.id}
      onClick={() => onActivate(group.id)}
    >
      {first && isIconUrl(first.icon) ? (
        <FileIcon icon={first.icon} isPicture />
      ) : (
        GROUP_ICON
      )}
      <span className="review-row-text">
        <span className="review-row-name" title={group.preview_name}>
          <span className="review-item-name-text">{group.preview_name}</span>
        </span>
        <span className="review-row-sub">
          {countOf(group.file_count, 'copy', 'copies')} • {formatSize(group.size)} each
        </span>
      </span>
      <span className="ui-badge ui-badge-purple">{STRATEGY_LABELS[groupStrategy(left, selected)]}</span>
      <span className="review-chevron" aria-hidden="true">
        ›
      </span>
    </div>
  );
});

interface GroupDetailProps {
  group: DuplicateGroup;
  selected: ReadonlySet<string>;
  fateOf: (path: string) => EntryFate;
  previews: PreviewLoader;
  referenceFolders: readonly string[];
  onChoose: (choice: AppliedStrategy) => void;
  onToggle: (path: string) => void;
  onChange: (change: (selected: string[]) => string[]) => void;
}

function GroupDetail({
  group,
  selected,
  fateOf,
  previews,
  referenceFolders,
  onChoose,
  onToggle,
  onChange,
}: GroupDetailProps) {
  const files = filesByCreation(group);
  const paths = useMemo(() => files.map((file) => file.path), [files]);
  const shown = useMemo(() => distinguishingPaths(paths), [paths]);
  const created = useMemo(() => createdTexts(files), [files]);
  const removed = new Set(paths.filter((path) => fateOf(path).kind === 'removed'));
  // Reference copies are kept whatever is clicked.
  const locked = new Set(files.filter(isLocked).map((file) => file.path));
  const toggle = (path: string) => {
    if (!locked.has(path)) onToggle(path);
  };
  const rows = useWindowedRows(files.length, 56, files);
  const rowKeys = useListKeys(
    paths,
    toggle,
    (anchor, target) =>
      onChange((current) => selectRange(current, paths, anchor, target, removed).filter((path) => !locked.has(path))),
    rows.focusRow,
  );
  const left = { ...group, files: group.files.filter((file) => fateOf(file.path).kind !== 'removed') };
  const { start, end, before, after } = rows.window;
  return (
    <>
      <ImagePreview group={group} loader={previews} />
      <div className="review-detail-head">
        <div style={{ flex: 1, minWidth: 0 }}>
          <h2 title={group.preview_name}>{group.preview_name}</h2>
          <div className="review-detail-meta">
            <span className="ui-badge ui-badge-accent">{formatSize(group.size)}</span>
            <span>{countOf(group.file_count, 'copy', 'copies')}</span>
          </div>
        </div>
        <KeepSelector strategy={groupStrategy(left, selected)} onChoose={onChoose} />
      </div>
      {removesEveryCopy(left, selected) && (
        <div className="review-keep-warning" role="status">
          <TriangleExclamationPoint size={14} aria-hidden="true" />
          Every copy is selected: none of them will be kept.
        </div>
      )}
      <div
        className="review-table"
        role="list"
        aria-label={`Copies of ${group.preview_name}`}
        ref={rows.scrollRef}
        onScroll={rows.onScroll}
      >
        <div className="review-table-head duplicates-grid" aria-hidden="true">
          <span>Delete</span>
          <span>File</span>
          <span>Created</span>
          <span />
        </div>
        <div ref={rows.startRef} style={{ height: before }} aria-hidden="true" />
        {files.slice(start, end).map((file, offset) => {
          const index = start + offset;
          const isSelected = selected.has(file.path);
          const fate = fateOf(file.path);
          const badge = files.length > 1 ? (index === files.length - 1 ? 'Newest' : index === 0 ? 'Oldest' : null) : null;
          return (
            <div
              key={file.path}
              ref={rows.rowRef(index)}
              className={`review-table-row duplicates-grid${isSelected ? ' review-table-row-selected' : ''}${fateClass(fate)}`}
              data-path={file.path}
              {...rowKeys(file.path, index)}
            >
              {isLocked(file) ? (
                <span
                  className="review-entry-lock"
                  role="img"
                  aria-label={`Kept: in the reference folder ${referenceFolderOf(file.path, referenceFolders) ?? ''}`}
                  title={`Always kept: in the reference folder ${referenceFolderOf(file.path, referenceFolders) ?? 'of your rules'}`}
                >
                  <Lock size={14} aria-hidden="true" />
                </span>
              ) : (
                <EntryCheckbox
                  fate={fate}
                  label={entryLabel('Delete', file.name, file.path)}
                  checked={isSelected}
                  onToggle={() => onToggle(file.path)}
                  tabIndex={-1}
                />
              )}
              <div className="review-item" style={{ padding: 0, cursor: 'inherit' }}>
                <FileIcon icon={file.icon} isPicture={isIconUrl(file.icon)} />
                <div className="review-item-text">
                  <div className="review-item-name" title={file.path}>
                    <span className="review-item-name-text">{file.name}</span>
                    {badge && <span className={`ui-badge ${badge === 'Newest' ? 'ui-badge-accent' : ''}`}>{badge}</span>}
                    <EntryFateTag fate={fate} />
                  </div>
                  <div className="review-item-path" title={file.path}>
                    {shown[index]}
                  </div>
                  <EntryFailure fate={fate} />
                </div>
              </div>
              <span className="review-cell-muted">
                {created[index]?.day}
                {created[index]?.time && <span className="review-cell-time">{created[index]!.time}</span>}
              </span>
              <span className="review-row-actions">
                <RevealButton path={file.path} log={log} tabIndex={-1} />
                {!isLocked(file) && (
                  <LeaveAloneButton
                    path={file.path}
                    log={log}
                    tabIndex={-1}
                    onLeftAlone={(path) => onChange((current) => current.filter((other) => other !== path))}
                  />
                )}
              </span>
            </div>
          );
        })}
        <div style={{ height: after }} aria-hidden="true" />
      </div>
    </>
  );
}

type Preview = { state: 'none' } | { state: 'loading' } | { state: 'shown'; src: string };

/** The first copy of a picture group, fetched through the native side. */
function ImagePreview({ group, loader }: { group: DuplicateGroup; loader: PreviewLoader }) {
  const path = group.files[0]?.path ?? null;
  const wanted = isPreviewable(group.preview_name) && path !== null;
  const [preview, setPreview] = useState<Preview>({ state: 'none' });

  useEffect(() => {
    if (!wanted || path === null) {
      setPreview({ state: 'none' });
      return;
    }
    if (path.startsWith(DEMO_HOME)) {
      setPreview({ state: 'shown', src: DEMO_PREVIEW });
      return;
    }
    const cached = loader.cached(path);
    setPreview(cached !== undefined ? { state: 'shown', src: cached } : { state: 'loading' });
    // A cached picture still goes through load: the loader must know it is on
    // screen so it never releases it. Leaving the group drops its answer: the
    // next group's picture never waits for it.
    return loader.load(path, (answer) => {
      if (answer.kind === 'shown') {
        const src = answer.src;
        setPreview((now) => (now.state === 'shown' && now.src === src ? now : { state: 'shown', src }));
        return;
      }
      console.error('Failed to load image preview:', errorText(answer.error));
      setPreview({ state: 'none' });
    });
  }, [wanted, path, loader]);

  if (!wanted) return null;
  return (
    <div className="review-preview">
      {preview.state === 'loading' && <span>Loading preview...</span>}
      {preview.state === 'shown' && (
        <img
          src={preview.src}
          alt={group.preview_name}
          decoding="async"
          onError={() => setPreview({ state: 'none' })}
        />
      )}
    </div>
  );
}
