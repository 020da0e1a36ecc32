// The disk explorer: a treemap of the scanned target with breadcrumbs, the
// volume selector, reveal and rescan.
import { ChevronDown, ChevronRight, HardDrive, House, Map as MapIcon, RefreshCw } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { invoke, isBrowserMode } from '../bridge';
import { TreemapChart } from '../charts/TreemapChart';
import { DRAG_REGION_ATTRIBUTE } from '../widgets/dragRegions';
import { chartDescription, LEGEND, resultFigures } from '../explorer/figures';
import { ExplorerList } from '../explorer/ExplorerList';
import { ChangesBar } from '../explorer/ChangesBar';
import { comparableScans } from '../explorer/comparableScans';
import { changesView, rowChange, rowsByChange, type ListOrder } from '../explorer/changes';
import { levelRows, NO_POINTED_ROWS, rowOfTile, tileOfRow, type ListRow, type PointedRows } from '../explorer/listView';
import { buildCrumbs, levelAfterClick, parentOfPath, type Crumb } from '../explorer/navigation';
import { buildTreemapInput } from '../explorer/treemapInput';
import { tileIndex, treemapView } from '../explorer/treemapView';
import { volumeChoices, volumeLabel } from '../explorer/volumes';
import '../explorer/explorer.css';
import type { NodeInfo, TaskState } from '../navigation/state';
import { explorerLevelExport } from '../services/exportList';
import { hostActionLabel } from '../services/hostActions';
import { createLogger } from '../services/logger';
import type { Settings } from '../services/settings';
import { formatSize } from '../services/sizes';
import type { TaskActions } from '../tasks/actions';
import { LeaveAloneButton } from '../widgets/LeaveAloneButton';
import { chooseVolume, resetExplorerLevel, revealInFinder } from '../tasks/explorer';
import type { DiskVolume, StoredScan, TreemapNode } from '../types/records';
import { unreadableNotice } from '../review/unreadableNotice';
import { ErrorBanner, UnreadableNotice } from '../widgets/Banners';
import { ExportButton } from '../widgets/ExportButton';
import '../widgets/widgets.css';

export interface DiskExplorerProps {
  tasks: TaskState;
  actions: TaskActions;
  settings: Settings;
  /** Only when the build is a development build and the setting is on. */
  showDebugPanel: boolean;
}

const log = createLogger('DiskExplorer');
const appLog = createLogger('App');
const crumbLog = createLogger('Breadcrumbs');

const dragRegion = { [DRAG_REGION_ATTRIBUTE]: '' };

function nodeInfo(node: TreemapNode): NodeInfo {
  return { name: node.name, path: node.path, size: node.size, size_formatted: node.size_formatted, is_dir: node.is_dir };
}

function VolumeSelector({
  selected,
  volumes,
  onChoose,
}: {
  selected: string;
  volumes: DiskVolume[];
  onChoose: (target: string) => void;
}) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpen(false);
    };
    document.addEventListener('mousedown', onPress);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPress);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);

  return (
    <div className="volume-selector" ref={box}>
      <button
        type="button"
        className="btn volume-button"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((was) => !was)}
      >
        <HardDrive size={16} />
        <span className="volume-label">{volumeLabel(selected, volumes)}</span>
        <ChevronDown size={14} />
      </button>
      {open && (
        <div className="volume-menu card" role="menu">
          {volumeChoices(volumes).map((choice) => (
            <button
              key={choice.target}
              type="button"
              role="menuitemradio"
              aria-checked={choice.target === selected}
              className={`volume-item${choice.target === selected ? ' current' : ''}`}
              onClick={() => {
                setOpen(false);
                onChoose(choice.target);
              }}
            >
              {choice.isHome ? <House size={15} /> : <HardDrive size={15} />}
              <span>{choice.label}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

function Breadcrumbs({ crumbs, onSelect }: { crumbs: Crumb[]; onSelect: (crumb: Crumb) => void }) {
  const bar = useRef<HTMLElement>(null);
  const key = crumbs.map((crumb) => crumb.path).join('\u0000');
  useEffect(() => {
    if (bar.current) bar.current.scrollLeft = bar.current.scrollWidth;
  }, [key]);

  return (
    <nav className="crumbs" aria-label="Breadcrumbs" ref={bar}>
      {crumbs.map((crumb, index) => {
        const last = index === crumbs.length - 1;
        return (
          <span className="crumb-item" key={`${index}:${crumb.path}`}>
            {index > 0 && <ChevronRight size={14} className="crumb-separator" aria-hidden="true" />}
            <button
              type="button"
              className={`crumb${last ? ' active' : ''}`}
              disabled={last}
              aria-current={last ? 'location' : undefined}
              onClick={() => onSelect(crumb)}
            >
              {index === 0 && <House size={14} />}
              <span>{crumb.name}</span>
            </button>
          </span>
        );
      })}
    </nav>
  );
}

function DebugPanel({
  selectedPath,
  crumbs,
  rootPath,
  selectedNode,
  onTestRoot,
  onTestDownloads,
}: {
  selectedPath: string;
  crumbs: Crumb[];
  rootPath: string | null;
  selectedNode: NodeInfo | null;
  onTestRoot: () => void;
  onTestDownloads: () => void;
}) {
  return (
    <div className="explorer-debug">
      <div className="explorer-debug-title">🔍 DEBUG PANEL</div>
      <div>selectedPath: {selectedPath ? `"${selectedPath}"` : '(empty)'}</div>
      <div>breadcrumbs count: {crumbs.length}</div>
      <div>breadcrumbs: {crumbs.map((crumb) => `"${crumb.name}"`).join(' → ')}</div>
      <div>root path: {rootPath ?? '(none)'}</div>
      <div>selectedNode: {selectedNode ? selectedNode.path : '(none)'}</div>
      <div className="explorer-debug-buttons">
        <button type="button" className="btn" onClick={onTestRoot}>
          Test Click (Root)
        </button>
        <button type="button" className="btn" onClick={onTestDownloads}>
          Test Click (Downloads)
        </button>
      </div>
    </div>
  );
}

export function DiskExplorer({ tasks, actions, showDebugPanel }: DiskExplorerProps) {
  const result = tasks.explorerResult;
  const root = result?.root ?? null;
  const rootPath = root?.path ?? '';
  const input = useMemo(() => buildTreemapInput(result), [result]);
  const crumbs = useMemo(() => buildCrumbs(root, tasks.selectedPath), [root, tasks.selectedPath]);
  const [showChanges, setShowChanges] = useState(false);
  const [listOrder, setListOrder] = useState<ListOrder>('size');
  const [storedScans, setStoredScans] = useState<StoredScan[]>([]);
  const compared = typeof root?.previous_scan_time === 'number';
  const changesOn = showChanges && compared;
  const plainView = useMemo(() => treemapView(input, tasks.selectedPath), [input, tasks.selectedPath]);
  const view = useMemo(() => (changesOn ? changesView(plainView, input) : plainView), [changesOn, plainView, input]);
  const levelRowsShown = useMemo(() => levelRows(input, tasks.selectedPath), [input, tasks.selectedPath]);
  const rows = useMemo(
    () => (changesOn && listOrder === 'change' ? rowsByChange(levelRowsShown, input) : levelRowsShown),
    [changesOn, listOrder, levelRowsShown, input],
  );

  // The remembered scans of the target made with this scan's settings, for
  // the menu of scans to compare with (the native side compares no others).
  useEffect(() => {
    if (!compared) {
      setStoredScans([]);
      return;
    }
    let current = true;
    invoke<StoredScan[]>('list_scan_history', { targetPath: tasks.selectedVolume })
      .then((scans) => current && setStoredScans(comparableScans(scans, root?.scan_settings)))
      .catch((error: unknown) => log.warn(`Could not list the remembered scans: ${String(error)}`));
    return () => {
      current = false;
    };
  }, [compared, result, tasks.selectedVolume]);
  // The list and the chart follow each other: the tile under the pointer
  // marks its row, and the row pointed at or focused marks its tile.
  const [hoveredTile, setHoveredTile] = useState<string | null>(null);
  const [pointedRows, setPointedRows] = useState<PointedRows>(NO_POINTED_ROWS);

  const clickNode = (node: NodeInfo) => {
    const selected = tasks.selectedPath;
    const next = levelAfterClick(node.path, selected, rootPath);
    if (node.path === selected) {
      appLog.debug('[Treemap] Clicked current level - zooming out to parent', next);
    } else {
      appLog.debug(`[Treemap] Zooming into: ${node.path}`);
    }
    actions.selectExplorerPath(next, node);
  };

  const clickTile = (id: string) => {
    const index = tileIndex(input, id);
    const node = index === null ? undefined : input.nodes[index];
    if (node) clickNode(nodeInfo(node));
  };

  const openRow = (row: ListRow) => {
    appLog.debug(`[List] Zooming into: ${row.path}`);
    actions.selectExplorerPath(row.id, nodeInfo(input.nodes[row.index]!));
  };

  const goUp = () => {
    if (!root || tasks.selectedPath === '' || tasks.selectedPath === rootPath) return;
    actions.selectExplorerPath(parentOfPath(tasks.selectedPath, rootPath), null);
  };

  const selectCrumb = (crumb: Crumb) => {
    crumbLog.debug(`Navigating to: ${crumb.path}`);
    actions.selectExplorerPath(crumb.path, null);
  };

  const choose = (target: string) => {
    log.info(`Volume selected: ${target}`);
    actions.update(chooseVolume(target));
    actions.scanExplorer(target, false);
  };

  const rescan = () => {
    actions.update(resetExplorerLevel);
    actions.scanExplorer(tasks.selectedVolume, true);
  };

  const testDownloads = () => {
    const path = rootPath === '/' ? '/Downloads' : `${rootPath}/Downloads`;
    const found = root?.children?.find((child) => child.path === path);
    clickNode(found ? nodeInfo(found) : { name: 'Downloads', path, size: 0, size_formatted: '0 B', is_dir: true });
  };

  const failed = result === null && tasks.error !== null;
  const reveal = hostActionLabel('Reveal', 'Show in the file manager', isBrowserMode());
  const selected = tasks.selectedNode;
  const sizeText = formatSize(selected ? selected.size : (result?.total_size ?? 0));
  const revealPath = selected ? selected.path : rootPath;

  return (
    <div className="screen explorer-screen">
      <header className="explorer-header" {...dragRegion}>
        <button type="button" className="btn btn-ghost" onClick={actions.goHome}>
          ← Back
        </button>
        <h1 className="explorer-title">
          <MapIcon size={22} className="accent-icon" />
          Disk Explorer
        </h1>
        <div className="explorer-header-actions">
          <VolumeSelector selected={tasks.selectedVolume} volumes={tasks.volumes} onChoose={choose} />
          <button type="button" className="btn icon-button" title="Rescan disk" aria-label="Rescan" onClick={rescan}>
            <RefreshCw size={16} />
            <span>Rescan</span>
          </button>
        </div>
      </header>

      {failed ? (
        <div className="explorer-failure card" role="alert">
          <h2>Could not map {volumeLabel(tasks.selectedVolume, tasks.volumes)}</h2>
          <p className="mono">{tasks.error}</p>
          <button type="button" className="btn btn-primary" onClick={rescan}>
            <RefreshCw size={16} /> Try again
          </button>
        </div>
      ) : (
        <>
          <ErrorBanner error={tasks.error} />
          <UnreadableNotice notice={unreadableNotice([result])} />
          {root && (
            <ChangesBar
              root={root}
              levelNodes={levelRowsShown.map((row) => input.nodes[row.index]!)}
              scans={storedScans}
              on={changesOn}
              onToggle={() => setShowChanges((was) => !was)}
              onCompareWith={(time) => {
                log.info(`Comparing with the scan of ${new Date(time).toISOString()}`);
                actions.update(resetExplorerLevel);
                actions.scanExplorer(tasks.selectedVolume, true, time);
              }}
              order={listOrder}
              onOrder={setListOrder}
            />
          )}
          <div className="crumb-bar card">
            <Breadcrumbs crumbs={crumbs} onSelect={selectCrumb} />
            <div className="crumb-bar-side">
              <span className="selected-size">{sizeText}</span>
              <button
                type="button"
                className="btn btn-small"
                title={reveal.title}
                disabled={!revealPath}
                onClick={() => void revealInFinder(revealPath, log)}
              >
                {reveal.text}
              </button>
              {selected && <LeaveAloneButton key={selected.path} path={selected.path} log={log} />}
              <ExportButton what="this level" list={() => explorerLevelExport(rows.map((row) => input.nodes[row.index]!))} />
            </div>
          </div>

          <div className="explorer-body">
            <div
              className="treemap-panel card"
              role="img"
              aria-label={chartDescription(crumbs[crumbs.length - 1]!.name, formatSize(view.values[0] ?? 0), rows)}
            >
              {result && (
                <TreemapChart
                  view={view}
                  onTileClick={clickTile}
                  onTileHover={setHoveredTile}
                  markedId={tileOfRow(view, pointedRows)}
                />
              )}
            </div>
            {result && (
              <ExplorerList
                rows={rows}
                levelId={tasks.selectedPath}
                highlightId={hoveredTile === null ? null : rowOfTile(input, tasks.selectedPath, hoveredTile)}
                levelName={crumbs[crumbs.length - 1]!.name}
                onOpen={openRow}
                onUp={goUp}
                changeOf={changesOn ? (row) => rowChange(row, input) : undefined}
                order={changesOn ? listOrder : 'size'}
                onPointedRows={setPointedRows}
              />
            )}
          </div>
        </>
      )}

      {result && (
        <div className="explorer-legend">
          <span className="legend-figures">
            {resultFigures(result).map((text, index) => (
              <span key={index}>{text}</span>
            ))}
          </span>
          <span className="legend-key">
            {LEGEND.map((entry) => (
              <span className="legend-entry" key={entry.label}>
                <span className="legend-swatch" style={{ background: entry.color }} />
                {entry.label}
              </span>
            ))}
          </span>
        </div>
      )}

      {showDebugPanel && (
        <DebugPanel
          selectedPath={tasks.selectedPath}
          crumbs={crumbs}
          rootPath={root ? root.path : null}
          selectedNode={selected}
          onTestRoot={() => root && clickNode(nodeInfo(root))}
          onTestDownloads={testDownloads}
        />
      )}
    </div>
  );
}
