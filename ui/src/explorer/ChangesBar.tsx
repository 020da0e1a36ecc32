// The explorer's "Changes" controls: the toggle, the line naming the scan
// compared with, the menu of other remembered scans and, while on, the
// legend of growth classes with their amounts.
import { History } from 'lucide-react';
import { changeLegend, comparedHeader, scanTimeText, type ListOrder } from './changes';
import type { StoredScan, TreemapNode } from '../types/records';
import './changes.css';

export interface ChangesBarProps {
  root: TreemapNode;
  /** The entries of the level shown, for the legend's amounts. */
  levelNodes: readonly TreemapNode[];
  /** Remembered scans of the target, newest first (this one among them). */
  scans: readonly StoredScan[];
  on: boolean;
  onToggle: () => void;
  onCompareWith: (time: number) => void;
  /** The list's order while "Changes" is on. */
  order: ListOrder;
  onOrder: (order: ListOrder) => void;
}

export function ChangesBar({ root, levelNodes, scans, on, onToggle, onCompareWith, order, onOrder }: ChangesBarProps) {
  const header = comparedHeader(root);
  if (header === null) return null;
  const compared = root.previous_scan_time ?? null;
  // The newest is the scan on screen: the others can be compared with.
  const earlier = scans.slice(1);
  return (
    <div className="changes-bar card">
      <button type="button" className={`btn btn-small changes-toggle${on ? ' on' : ''}`} aria-pressed={on} onClick={onToggle}>
        <History size={14} />
        Changes
      </button>
      <span className="changes-header">{header}</span>
      {earlier.length > 1 && (
        <label className="changes-compare">
          <span>Compare with</span>
          <select
            value={compared ?? ''}
            onChange={(event) => onCompareWith(Number(event.target.value))}
            aria-label="Compare with an earlier scan"
          >
            {earlier.map((scan) => (
              <option key={scan.time} value={scan.time}>
                {scanTimeText(scan.time)} ({scan.size_formatted})
              </option>
            ))}
          </select>
        </label>
      )}
      {on && (
        <div className="changes-order" role="group" aria-label="Order of the list">
          <span>List by</span>
          {(['size', 'change'] as const).map((choice) => (
            <button
              key={choice}
              type="button"
              className="btn btn-ghost btn-small"
              aria-pressed={order === choice}
              onClick={() => onOrder(choice)}
            >
              {choice === 'size' ? 'Size' : 'Change'}
            </button>
          ))}
        </div>
      )}
      {on && (
        <ul className="changes-legend" aria-label="Changes legend">
          {changeLegend(levelNodes).map((entry) => (
            <li key={entry.growthClass} className={`changes-legend-entry ${entry.growthClass}`}>
              <span className="legend-swatch" style={{ background: entry.color }} aria-hidden="true" />
              <span className="changes-legend-label">{entry.label}</span>
              <span className="changes-legend-amount">{entry.amount}</span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
