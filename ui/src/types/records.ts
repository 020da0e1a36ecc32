// Records answered by the native commands (snake_case keys as sent).

/** What every scan answer carries about the folders it could not read. */
export interface UnreadableFields {
  unreadable_folder_count?: number;
  unreadable_folders?: string[];
}

export interface TreemapNode {
  name: string;
  path: string;
  size: number;
  size_formatted: string;
  is_dir: boolean;
  color: string;
  children: TreemapNode[] | null;
  /** Covered by the user's rules: shown greyed, never offered for cleaning. */
  excluded?: boolean;
  /** Its size in the earlier scan compared with; null when that scan did not list it. */
  previous_size?: number | null;
  /** On the root: when the earlier scan compared with was made (ms since 1970), or null. */
  previous_scan_time?: number | null;
  /** On the root: the settings the scan was remembered under (as StoredScan.settings), or null. */
  scan_settings?: string | null;
}

/** A remembered scan of a target, as `list_scan_history` lists them (newest first). */
export interface StoredScan {
  time: number;
  size: number;
  size_formatted: string;
  file_count: number;
  /** What it was made with (opaque text), null when not recorded; only scans with the same are compared. */
  settings?: string | null;
}

export interface ExplorerResult extends UnreadableFields {
  root: TreemapNode;
  total_size: number;
  total_files: number;
  total_folders: number;
}

export interface DiskVolume {
  name: string;
  path: string;
  total_space: number;
  available_space: number;
  is_home: boolean;
}

export interface ScanProgress {
  current_folder: string;
  current_file: string | null;
  folders_scanned: number;
  files_scanned: number;
  bytes_scanned: number;
  percent_complete: number;
  estimated_seconds_remaining: number | null;
}

export interface JunkItem {
  path: string;
  name: string;
  size: number;
  file_count: number;
  is_directory: boolean;
  item_type: string;
}

export interface JunkCategory {
  id: string;
  name: string;
  description: string;
  icon: string;
  size: number;
  file_count: number;
  items: JunkItem[];
  safe_to_delete: boolean;
}

export interface JunkScanResult extends UnreadableFields {
  categories: JunkCategory[];
  total_size: number;
  total_files: number;
}

export interface DeleteResult {
  deleted_count: number;
  deleted_size: number;
  /** "{path}: {reason}" for each path that stayed. */
  failed: string[];
  /** The paths moved to the Trash, as sent (empty for a permanent removal). */
  trashed?: string[];
}

export interface RestoreResult {
  restored_count: number;
  restored_size: number;
  restored: string[];
  failed: string[];
}

/** A "scan_progress" report of a Smart Scan phase started with a scan id. */
export interface FileScanProgress {
  scan_id: string;
  scan: 'junk' | 'large_files' | 'duplicates';
  files_scanned: number;
  current_folder: string;
  /** Duplicates only. */
  bytes_hashed?: number;
  bytes_to_hash?: number;
  /** Duplicates only: files read, and files settled from the fingerprint store instead. */
  files_read?: number;
  files_from_store?: number;
}

export interface LargeFile {
  path: string;
  name: string;
  size: number;
  size_formatted: string;
  last_accessed: string;
  last_modified: string;
  file_type: string;
  icon: string;
}

export interface LargeFilesResult extends UnreadableFields {
  files: LargeFile[];
  total_size: number;
  total_count: number;
}

export interface DuplicateFile {
  path: string;
  name: string;
  size: number;
  size_formatted: string;
  created: string;
  created_timestamp: number;
  icon: string;
  /** In one of the user's reference folders: always kept, never offered for deletion. */
  in_reference_folder?: boolean;
}

export interface DuplicateGroup {
  id: string;
  hash: string;
  size: number;
  size_formatted: string;
  file_count: number;
  wasted_space: number;
  wasted_space_formatted: string;
  files: DuplicateFile[];
  preview_name: string;
}

export interface DuplicateScanResult extends UnreadableFields {
  groups: DuplicateGroup[];
  total_duplicates: number;
  total_wasted_space: number;
  total_groups: number;
  /** Files of shared sizes read, and those whose fingerprint came from the store instead. */
  files_read?: number;
  files_from_store?: number;
}
