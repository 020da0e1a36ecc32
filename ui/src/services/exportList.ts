// A screen's list as a file the user keeps: CSV for spreadsheets, JSON with
// the very records the native commands answered, for scripts. Sizes are
// always in bytes, so the figures can be summed and sorted elsewhere.
import type { DuplicateGroup, JunkCategory, LargeFile, TreemapNode } from '../types/records';

export type ExportFormat = 'csv' | 'json';

type Cell = string | number | boolean | null;

export interface ExportList {
  /** Names the file: "pelmora-{name}-{date}.{format}". */
  name: string;
  columns: readonly string[];
  rows: Cell[][];
  /** What the JSON file holds. */
  records: unknown;
}

export function junkExport(categories: readonly JunkCategory[]): ExportList {
  return {
    name: 'junk',
    columns: ['category_id', 'category', 'safe_to_delete', 'path', 'name', 'size', 'file_count', 'is_directory', 'item_type'],
    rows: categories.flatMap((category) =>
      category.items.map((item) => [
        category.id,
        category.name,
        category.safe_to_delete,
        item.path,
        item.name,
        item.size,
        item.file_count,
        item.is_directory,
        item.item_type,
      ]),
    ),
    records: categories,
  };
}

export function duplicatesExport(groups: readonly DuplicateGroup[]): ExportList {
  return {
    name: 'duplicates',
    columns: ['group_id', 'hash', 'path', 'name', 'size', 'created', 'created_timestamp'],
    rows: groups.flatMap((group) =>
      group.files.map((file) => [group.id, group.hash, file.path, file.name, file.size, file.created, file.created_timestamp]),
    ),
    records: groups,
  };
}

/** In the order the screen shows them. */
export function largeFilesExport(files: readonly LargeFile[]): ExportList {
  return {
    name: 'large-files',
    columns: ['path', 'name', 'size', 'last_accessed', 'last_modified', 'file_type'],
    rows: files.map((file) => [file.path, file.name, file.size, file.last_accessed, file.last_modified, file.file_type]),
    records: files,
  };
}

/** The entries of the explorer's current level, each with its whole subtree in the JSON. */
export function explorerLevelExport(nodes: readonly TreemapNode[]): ExportList {
  return {
    name: 'disk-usage',
    columns: ['path', 'name', 'size', 'is_dir'],
    rows: nodes.map((node) => [node.path, node.name, node.size, node.is_dir]),
    records: nodes,
  };
}

// RFC 4180: a field holding a comma, a quote or a line break is quoted, and
// its quotes doubled; records end in CRLF.
function csvField(value: Cell): string {
  const text = value === null ? '' : String(value);
  return /[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

export function toCsv(list: ExportList): string {
  return [list.columns, ...list.rows].map((row) => row.map(csvField).join(',') + '\r\n').join('');
}

export function toJson(list: ExportList): string {
  return JSON.stringify(list.records, null, 2) + '\n';
}

export function exportText(list: ExportList, format: ExportFormat): string {
  return format === 'csv' ? toCsv(list) : toJson(list);
}

export const EXPORT_MIME: Record<ExportFormat, string> = {
  csv: 'text/csv;charset=utf-8',
  json: 'application/json;charset=utf-8',
};

/** The user's calendar day, as the file names of their other downloads. */
export function exportFileName(list: ExportList, format: ExportFormat, now: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  const day = `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
  return `pelmora-${list.name}-${day}.${format}`;
}
