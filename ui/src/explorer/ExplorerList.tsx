// The list beside the treemap: the shown level's entries, largest first.
// Arrow keys move, Enter zooms into a folder, Backspace goes up; the level
// is the treemap's, so the treemap follows.
import { Folder, File } from 'lucide-react';
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { formatCount } from '../review/text';
import type { ChangeCell, ListOrder } from './changes';
import { listKeyAction, type ListRow } from './listView';

export interface ExplorerListProps {
  rows: ListRow[];
  /** The level shown, named for the list's label. */
  levelName: string;
  onOpen: (row: ListRow) => void;
  onUp: () => void;
  /** While "Changes" is on: each row's change, shown in a Change column. */
  changeOf?: (row: ListRow) => ChangeCell;
  /** The rows' order, named in the list's label. */
  order?: ListOrder;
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

export function ExplorerList({ rows, levelName, onOpen, onUp, changeOf, order = 'size' }: ExplorerListProps) {
  const [focused, setFocused] = useState(0);
  const list = useRef<HTMLDivElement>(null);

  // A new level starts at its largest entry.
  useEffect(() => setFocused(0), [rows]);

  useEffect(() => {
    list.current?.querySelector(`[data-row="${focused}"]`)?.scrollIntoView({ block: 'nearest' });
  }, [focused, rows]);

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
      ref={list}
      aria-label={`Entries of ${levelName}, ${order === 'change' ? 'most grown' : 'largest'} first`}
      aria-activedescendant={active ? `explorer-row-${focused}` : undefined}
      onKeyDown={onKeyDown}
    >
      {rows.length === 0 && <div className="explorer-list-empty muted">Nothing inside</div>}
      {rows.map((row, index) => (
        <div
          key={row.id}
          id={`explorer-row-${index}`}
          data-row={index}
          data-path={row.path}
          role="option"
          aria-selected={index === focused}
          className={`explorer-row${index === focused ? ' focused' : ''}${row.canOpen ? ' opens' : ''}${changeOf ? ' with-change' : ''}`}
          onClick={() => setFocused(index)}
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
          <span className="explorer-row-items muted">{itemsText(row.items)}</span>
          {changeOf && <ChangeCellView cell={changeOf(row)} />}
        </div>
      ))}
    </div>
  );
}
