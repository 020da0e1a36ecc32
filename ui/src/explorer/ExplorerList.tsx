// The list beside the treemap: the shown level's entries, largest first.
// Arrow keys move, Enter zooms into a folder, Backspace goes up; the level
// is the treemap's, so the treemap follows, and marks the tile of the row
// pointed at or focused.
import { Folder, File } from 'lucide-react';
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useWindowedRows } from '../widgets/useWindowedRows';
import { formatCount } from '../review/text';
import type { ChangeCell, ListOrder } from './changes';
import { listKeyAction, type ListRow, type PointedRows } from './listView';

export interface ExplorerListProps {
  rows: ListRow[];
  /** The id of the level shown: coming back up, the folder just left is focused. */
  levelId: string;
  /** The entry whose tile is under the pointer. */
  highlightId?: string | null;
  /** The level shown, named for the list's label. */
  levelName: string;
  onOpen: (row: ListRow) => void;
  onUp: () => void;
  /** While "Changes" is on: each row's change, shown in a Change column. */
  changeOf?: (row: ListRow) => ChangeCell;
  /** The rows' order, named in the list's label. */
  order?: ListOrder;
  /** The rows pointed at and focused changed: the chart marks their tile. */
  onPointedRows?: (pointed: PointedRows) => void;
}

// The scanned tree leaves out what is below the explorer's minimum size, so a
// folder with no entries in it is not said to be empty.
function itemsText(items: number | null): string {
  if (items === null) return 'file';
  if (items === 0) return 'folder';
  return items === 1 ? '1 item' : `${formatCount(items)} items`;
}

function ChangeCellView({ cell }: { cell: ChangeCell }) {
  return (
    <span className={`explorer-row-change ${cell.growthClass}`} data-change={cell.growthClass}>
      {cell.text}
    </span>
  );
}

export function ExplorerList({
  rows,
  levelId,
  levelName,
  onOpen,
  onUp,
  highlightId = null,
  changeOf,
  order = 'size',
  onPointedRows,
}: ExplorerListProps) {
  const [focused, setFocused] = useState(0);
  const [hovered, setHovered] = useState<string | null>(null);
  const [hasFocus, setHasFocus] = useState(false);
  const windowed = useWindowedRows(rows.length, 46, rows);
  const { showRow } = windowed;
  const left = useRef(levelId);

  // A new level starts at its largest entry; one level up, at the folder
  // just left, so Backspace and Enter go back and forth.
  useEffect(() => {
    const back = rows.findIndex((row) => row.id === left.current);
    left.current = levelId;
    setFocused(back >= 0 ? back : 0);
    // The row under the pointer went with its level.
    setHovered(null);
  }, [rows, levelId]);

  useEffect(() => showRow(focused), [focused, rows, showRow]);

  const focusedId = hasFocus ? (rows[focused]?.id ?? null) : null;
  useEffect(() => onPointedRows?.({ hovered, focused: focusedId }), [hovered, focusedId, onPointedRows]);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const action = listKeyAction(event.key, Math.min(focused, rows.length - 1), rows);
    if (action.kind === 'none') return;
    event.preventDefault();
    if (action.kind === 'focus') setFocused(action.row);
    else if (action.kind === 'open') onOpen(rows[action.row]!);
    else onUp();
  };

  const active = rows[focused];
  return (
    <div
      className="explorer-list card"
      role="listbox"
      tabIndex={0}
      ref={windowed.scrollRef}
      onScroll={windowed.onScroll}
      aria-label={`Entries of ${levelName}, ${order === 'change' ? 'most grown' : 'largest'} first`}
      aria-activedescendant={active ? `explorer-row-${focused}` : undefined}
      onKeyDown={onKeyDown}
      onFocus={() => setHasFocus(true)}
      onBlur={() => setHasFocus(false)}
      onMouseLeave={() => setHovered(null)}
    >
      {rows.length === 0 && <div className="explorer-list-empty muted">Nothing inside</div>}
      <div ref={windowed.startRef} style={{ height: windowed.window.before }} aria-hidden="true" />
      {rows.slice(windowed.window.start, windowed.window.end).map((row, offset) => {
        const index = windowed.window.start + offset;
        return (
        <div
          key={row.id}
          ref={windowed.rowRef(index)}
          id={`explorer-row-${index}`}
          data-row={index}
          data-path={row.path}
          role="option"
          aria-selected={index === focused}
          aria-setsize={rows.length}
          aria-posinset={index + 1}
          className={`explorer-row${index === focused ? ' focused' : ''}${row.canOpen ? ' opens' : ''}${
            row.id === highlightId ? ' hovered' : ''
          }${row.excluded ? ' explorer-row-excluded' : ''}${
            changeOf ? ' with-change' : ''
          }`}
          onClick={() => setFocused(index)}
          onMouseEnter={() => setHovered(row.id)}
          onDoubleClick={() => row.canOpen && onOpen(row)}
        >
          <span className="explorer-row-icon" style={{ color: row.color }} aria-hidden="true">
            {row.items === null ? <File size={14} /> : <Folder size={14} />}
          </span>
          <span className="explorer-row-name" title={row.path}>
            {row.name}
          </span>
          <span className="explorer-row-size">{row.sizeText}</span>
          <span className="explorer-row-share" aria-hidden="true">
            <span style={{ width: `${(row.share * 100).toFixed(1)}%`, background: row.color }} />
          </span>
          <span className="explorer-row-items muted" title={row.excluded ? 'Left alone by your rules: not scanned, never cleaned' : undefined}>
            {row.excluded ? 'Excluded' : itemsText(row.items)}
          </span>
          {changeOf && <ChangeCellView cell={changeOf(row)} />}
        </div>
        );
      })}
      <div style={{ height: windowed.window.after }} aria-hidden="true" />
    </div>
  );
}
