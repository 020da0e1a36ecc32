// Small records for the tests of the review logic.
import { initialTaskState, type TaskState } from '../navigation/state';
import type { DuplicateFile, DuplicateGroup, JunkCategory, JunkItem, LargeFile } from '../types/records';

export function junkItem(path: string, size = 100, fileCount = 1): JunkItem {
  return { path, name: path.slice(path.lastIndexOf('/') + 1), size, file_count: fileCount, is_directory: false, item_type: 'x' };
}

export function category(id: string, items: JunkItem[], safe = true): JunkCategory {
  return {
    id,
    name: id,
    description: `${id} description`,
    icon: '🗑️',
    size: items.reduce((sum, item) => sum + item.size, 0),
    file_count: items.reduce((sum, item) => sum + item.file_count, 0),
    items,
    safe_to_delete: safe,
  };
}

export function copy(path: string, created: number, size = 1000): DuplicateFile {
  return {
    path,
    name: path.slice(path.lastIndexOf('/') + 1),
    size,
    size_formatted: `${size} B`,
    created: 'x',
    created_timestamp: created,
    icon: '📄',
  };
}

export function group(id: string, files: DuplicateFile[]): DuplicateGroup {
  const size = files[0]?.size ?? 0;
  return {
    id,
    hash: id,
    size,
    size_formatted: `${size} B`,
    file_count: files.length,
    wasted_space: size * Math.max(0, files.length - 1),
    wasted_space_formatted: '',
    files,
    preview_name: files[0]?.name ?? '',
  };
}

export function largeFile(path: string, size: number, accessed = '2025-01-01'): LargeFile {
  return {
    path,
    name: path.slice(path.lastIndexOf('/') + 1),
    size,
    size_formatted: `${size} B`,
    last_accessed: accessed,
    last_modified: accessed,
    file_type: 'File',
    icon: '📄',
  };
}

/** A task state in the middle of a Smart Scan, with the given scan fields. */
export function scanState(smartScan: Partial<TaskState['smartScan']> = {}, extra: Partial<TaskState> = {}): TaskState {
  const base = initialTaskState();
  return {
    ...base,
    selectedTask: 'scan-everything',
    hasResult: true,
    smartScan: { ...base.smartScan, phase: 'complete', ...smartScan },
    ...extra,
  };
}
