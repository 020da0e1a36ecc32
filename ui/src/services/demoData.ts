// Sample results shown in demo mode instead of real scans: a home folder
// "/Users/demo" with plausible contents. Sizes are decimal.
import { legendColor } from '../explorer/figures';
import type {
  DuplicateFile,
  DuplicateGroup,
  DuplicateScanResult,
  ExplorerResult,
  JunkCategory,
  JunkItem,
  JunkScanResult,
  LargeFile,
  LargeFilesResult,
  ScanProgress,
  TreemapNode,
} from '../types/records';

export const DEMO_HOME = '/Users/demo';

const KB = 1_000;
const MB = 1_000_000;
const GB = 1_000_000_000;

/** The native size text: two decimals in decimal units. */
export function nativeSizeText(bytes: number): string {
  if (bytes >= 1e12) return `${(bytes / 1e12).toFixed(2)} TB`;
  if (bytes >= GB) return `${(bytes / GB).toFixed(2)} GB`;
  if (bytes >= MB) return `${(bytes / MB).toFixed(2)} MB`;
  if (bytes >= KB) return `${(bytes / KB).toFixed(2)} KB`;
  return `${bytes} B`;
}

// ---------------------------------------------------------------- explorer

interface FileSpec {
  file: string;
  size: number;
}
interface FolderSpec {
  folder: string;
  size: number;
  items?: Array<FileSpec | FolderSpec>;
}

const SMALL_ITEMS_COLOR = '#4A4E5A';

function buildNode(spec: FileSpec | FolderSpec, parent: string, color: string): TreemapNode {
  const size = Math.round(spec.size);
  if ('file' in spec) {
    const path = `${parent}/${spec.file}`;
    return { name: spec.file, path, size, size_formatted: nativeSizeText(size), is_dir: false, color, children: null };
  }
  const path = `${parent}/${spec.folder}`;
  const children = (spec.items ?? []).map((item) => buildNode(item, path, color)).sort((a, b) => b.size - a.size);
  const shown = children.reduce((sum, child) => sum + child.size, 0);
  const rest = size - shown;
  // What the named items leave over stands as the folder's small entries, so
  // every folder's size is the sum of its children as in a real scan.
  if (rest > 0) {
    const count = 12 + (spec.folder.length * 37) % 400;
    children.push({
      name: `${count.toLocaleString('en-US')} small items`,
      path: `${path}/[small items]`,
      size: rest,
      size_formatted: nativeSizeText(rest),
      is_dir: false,
      color: SMALL_ITEMS_COLOR,
      children: null,
    });
  }
  return {
    name: spec.folder,
    path,
    size,
    size_formatted: nativeSizeText(size),
    is_dir: true,
    color,
    children: children.length > 0 ? children : null,
  };
}

const TOP_FOLDERS: Array<FolderSpec & { color: string }> = [
  {
    folder: 'Movies',
    size: 25 * GB,
    color: legendColor('Movies & Videos'),
    items: [
      {
        folder: 'Home Videos',
        size: 11 * GB,
        items: [
          { folder: 'Wedding', size: 6 * GB, items: [{ file: 'ceremony.mov', size: 3 * GB }, { file: 'reception.mov', size: 2.2 * GB }] },
          { folder: 'Holidays 2024', size: 3.5 * GB, items: [{ file: 'beach-day.mp4', size: 1.8 * GB }] },
        ],
      },
      { folder: 'Final Cut Projects', size: 9 * GB, items: [{ file: 'Documentary.fcpbundle', size: 7.5 * GB }] },
      { file: 'trailer-final.mp4', size: 2.4 * GB },
    ],
  },
  {
    folder: 'Documents',
    size: 15 * GB,
    color: legendColor('Documents'),
    items: [
      { folder: 'Work', size: 7 * GB, items: [{ folder: 'Presentations', size: 3.2 * GB }, { file: 'Q4-report.pdf', size: 450 * MB }] },
      { folder: 'Archive', size: 5 * GB, items: [{ file: 'taxes-2019-2023.zip', size: 2.1 * GB }] },
      { folder: 'Scans', size: 1.6 * GB },
    ],
  },
  {
    folder: 'Pictures',
    size: 12 * GB,
    color: legendColor('Pictures'),
    items: [
      { folder: 'Photos Library.photoslibrary', size: 9.5 * GB },
      { folder: 'Screenshots', size: 1.2 * GB },
    ],
  },
  {
    folder: 'Music',
    size: 10 * GB,
    color: legendColor('Music'),
    items: [
      { folder: 'Music Library', size: 7.8 * GB, items: [{ folder: 'Jazz', size: 2.6 * GB }, { folder: 'Classical', size: 3.1 * GB }] },
      { folder: 'GarageBand', size: 1.7 * GB },
    ],
  },
  {
    folder: 'Library',
    size: 8 * GB,
    color: legendColor('Library'),
    items: [
      { folder: 'Caches', size: 3.4 * GB, items: [{ folder: 'com.google.Chrome', size: 1.4 * GB }] },
      { folder: 'Application Support', size: 3.1 * GB },
      { folder: 'Containers', size: 1.1 * GB },
    ],
  },
  {
    folder: 'Downloads',
    size: 8 * GB,
    color: legendColor('Downloads'),
    items: [
      { file: 'ubuntu-24.04-desktop-amd64.iso', size: 5.7 * GB },
      { file: 'Xcode_16.xip', size: 1.5 * GB },
    ],
  },
  {
    folder: 'Developer',
    size: 5 * GB,
    color: legendColor('Developer'),
    items: [
      { folder: 'pelmora-site', size: 2.3 * GB, items: [{ folder: 'node_modules', size: 1.6 * GB }] },
      { folder: 'ml-experiments', size: 1.9 * GB, items: [{ file: 'model-checkpoint.bin', size: 1.2 * GB }] },
    ],
  },
  {
    folder: 'Desktop',
    size: 2 * GB,
    color: legendColor('Desktop'),
    items: [{ file: 'screen-recording.mov', size: 1.1 * GB }, { folder: 'Old Desktop', size: 600 * MB }],
  },
];

export function demoExplorerResult(): ExplorerResult {
  const children = TOP_FOLDERS.map(({ color, ...spec }) => buildNode(spec, DEMO_HOME, color));
  const total = children.reduce((sum, child) => sum + child.size, 0);
  return {
    root: {
      name: 'Home',
      path: DEMO_HOME,
      size: total,
      size_formatted: nativeSizeText(total),
      is_dir: true,
      color: '#3D4250',
      children,
    },
    total_size: total,
    total_files: 12_847,
    total_folders: 1_523,
  };
}

const PROGRESS_FOLDERS = TOP_FOLDERS.map((top) => `${DEMO_HOME}/${top.folder}`);

/** The simulated progress report number `step` of 0 to 20 (5 % each). */
export function demoProgress(step: number): ScanProgress {
  const clamped = Math.max(0, Math.min(20, Math.round(step)));
  const share = clamped / 20;
  const folder = PROGRESS_FOLDERS[Math.min(PROGRESS_FOLDERS.length - 1, Math.floor(share * PROGRESS_FOLDERS.length))]!;
  return {
    current_folder: clamped === 20 ? 'Complete' : folder,
    current_file: clamped === 20 ? null : `${folder}/item-${clamped + 1}`,
    folders_scanned: Math.round(1_523 * share),
    files_scanned: Math.round(12_847 * share),
    bytes_scanned: Math.round(85 * GB * share),
    percent_complete: clamped * 5,
    estimated_seconds_remaining: clamped === 20 ? 0 : null,
  };
}

// ---------------------------------------------------------------- junk

interface CategorySpec {
  id: string;
  name: string;
  icon: string;
  safe: boolean;
  description: string;
  items: Array<[path: string, size: number, files: number, isDirectory: boolean]>;
}

const JUNK: CategorySpec[] = [
  {
    id: 'user_cache',
    name: 'User Cache Files',
    icon: '🗄️',
    safe: true,
    description:
      'Temporary data that apps store to speed up loading times, like images, web pages, and downloaded content. Apps automatically recreate these files when needed, though first launches may be slightly slower after deletion.',
    items: [
      ['Library/Caches/com.google.Chrome', 1.4 * GB, 3_214, true],
      ['Library/Caches/com.spotify.client', 820 * MB, 1_102, true],
      ['Library/Caches/com.apple.Safari', 310 * MB, 640, true],
    ],
  },
  {
    id: 'xcode_derived',
    name: 'Xcode Developer Data',
    icon: '🔨',
    safe: true,
    description:
      'Build artifacts, device support files, and caches created by Xcode during app development. Includes DerivedData (build files), iOS DeviceSupport (symbols for connected devices), and simulator caches. These are automatically regenerated when needed.',
    items: [
      ['Library/Developer/Xcode/DerivedData', 6.2 * GB, 48_210, true],
      ['Library/Developer/Xcode/iOS DeviceSupport', 3.1 * GB, 2_870, true],
    ],
  },
  {
    id: 'trash',
    name: 'Trash',
    icon: '🗑️',
    safe: true,
    description:
      "Files you've previously moved to the Trash but haven't permanently deleted yet. Emptying the Trash permanently removes these files and frees up disk space. Make sure you don't need anything before emptying.",
    items: [
      ['.Trash/old-project.zip', 1.2 * GB, 1, false],
      ['.Trash/Screen Recordings', 640 * MB, 12, true],
    ],
  },
  {
    id: 'docker',
    name: 'Docker',
    icon: '🐳',
    safe: true,
    description:
      'Unused Docker images, stopped containers, and build cache. These are safe to remove and will be re-downloaded or recreated when needed.',
    items: [
      ['docker:dangling_images', 2.8 * GB, 1, false],
      ['docker:containers', 450 * MB, 1, false],
      ['docker:buildcache', 1.9 * GB, 1, false],
    ],
  },
  {
    id: 'dev_caches',
    name: 'Developer Package Caches',
    icon: '📦',
    safe: true,
    description:
      'Downloaded libraries and dependencies for programming languages like JavaScript (npm), Java (Gradle/Maven), Go, Rust, Python, and Ruby. These are automatically re-downloaded when you build projects. Safe to delete but first builds will be slower.',
    items: [
      ['.npm/_cacache', 1.6 * GB, 21_450, true],
      ['.gradle/caches', 1.1 * GB, 9_830, true],
      ['.cargo/registry', 720 * MB, 6_120, true],
    ],
  },
  {
    id: 'ios_backups',
    name: 'iOS Device Backups',
    icon: '📱',
    safe: false,
    description:
      'Complete backups of iPhones and iPads created when you sync with your Mac. These can be very large (10-50+ GB per device). Only delete if you have current backups in iCloud, or if these are for devices you no longer own. Cannot be recovered once deleted.',
    items: [['Library/Application Support/MobileSync/Backup/00008030-001A', 4.3 * GB, 5_210, true]],
  },
  {
    id: 'app_support_caches',
    name: 'Application Caches',
    icon: '📁',
    safe: true,
    description:
      'Cache files that some apps store in non-standard locations. These work the same as regular cache files\u2014apps create them to speed up performance and will recreate them automatically when needed.',
    items: [
      ['Library/Application Support/Slack/Cache', 540 * MB, 2_340, true],
      ['Library/Application Support/Code/CachedData', 380 * MB, 910, true],
    ],
  },
  {
    id: 'user_logs',
    name: 'User Log Files',
    icon: '📋',
    safe: true,
    description:
      'Diagnostic records that apps create to track errors, crashes, and activity. Useful for troubleshooting but safe to delete once issues are resolved. New logs are created automatically as apps run.',
    items: [
      ['Library/Logs/DiagnosticReports', 120 * MB, 310, true],
      ['Library/Logs/Homebrew', 45 * MB, 88, true],
    ],
  },
  {
    id: 'crash_reports',
    name: 'Crash Reports',
    icon: '💥',
    safe: true,
    description:
      "Diagnostic reports generated when apps crash or freeze. These help developers fix bugs but are rarely needed by regular users. Safe to delete unless you're actively working with a developer to troubleshoot a specific crash.",
    items: [['Library/Application Support/CrashReporter', 36 * MB, 74, true]],
  },
  {
    id: 'mail_attachments',
    name: 'Mail Attachments',
    icon: '📎',
    safe: false,
    description:
      'Files downloaded from email attachments through Apple Mail. These are copies saved to your Mac when you open attachments. The original files remain in your emails and can be re-downloaded, but check for any important documents you may have saved only here.',
    items: [['Library/Containers/com.apple.mail/Data/Library/Mail Downloads', 680 * MB, 412, true]],
  },
  {
    id: 'document_versions',
    name: 'Document Versions',
    icon: '📚',
    safe: false,
    description:
      "Automatic snapshots of documents saved by macOS, allowing you to revert to previous versions using File > Revert To. If you've made significant changes to important documents and might need to recover earlier versions, keep these. Otherwise safe to delete.",
    items: [['.DocumentRevisions-V100', 910 * MB, 1_530, true]],
  },
  {
    id: 'simulator_devices',
    name: 'iOS Simulator Data',
    icon: '📱',
    safe: false,
    description:
      'Virtual iPhone and iPad devices used by developers to test apps. Contains installed test apps, databases, and user data created during testing. Developers should review before deleting as test data and app configurations may be difficult to recreate.',
    items: [],
  },
  {
    id: 'language_files',
    name: 'Language Files',
    icon: '🌍',
    safe: true,
    description:
      "Translation files that allow apps to display in different languages. If you only use English, these extra language files (German, French, Japanese, etc.) are unused. Removing them doesn't affect app functionality\u2014apps will continue working in English.",
    items: [],
  },
];

function junkCategory(spec: CategorySpec): JunkCategory {
  const items: JunkItem[] = spec.items.map(([relative, size, files, isDirectory]) => {
    const path = relative.startsWith('docker:') ? relative : `${DEMO_HOME}/${relative}`;
    const name = path.slice(path.lastIndexOf('/') + 1).replace(/^docker:/, '');
    return { path, name, size: Math.round(size), file_count: files, is_directory: isDirectory, item_type: spec.id };
  });
  if (spec.id !== 'docker') items.sort((a, b) => b.size - a.size);
  return {
    id: spec.id,
    name: spec.name,
    description: spec.description,
    icon: spec.icon,
    size: items.reduce((sum, item) => sum + item.size, 0),
    file_count: spec.id === 'docker' ? items.length : items.reduce((sum, item) => sum + item.file_count, 0),
    items,
    safe_to_delete: spec.safe,
  };
}

export function demoJunkResult(): JunkScanResult {
  const categories = JUNK.map(junkCategory);
  return {
    categories,
    total_size: categories.reduce((sum, category) => sum + category.size, 0),
    total_files: categories.reduce((sum, category) => sum + category.file_count, 0),
  };
}

// ---------------------------------------------------------------- large files

const LARGE: Array<[relative: string, size: number, accessed: string, modified: string, type: string, icon: string]> = [
  ['Downloads/ubuntu-24.04-desktop-amd64.iso', 12.5 * GB, '2025-11-02', '2025-04-25', 'Disk Image', '💿'],
  ['Movies/Final Cut Projects/Documentary.fcpbundle/render.mov', 7.5 * GB, '2025-09-14', '2025-09-14', 'Video', '🎬'],
  ['Library/Application Support/MobileSync/Backup/00008030-001A/Manifest.db', 4.3 * GB, '2025-06-30', '2025-06-30', 'Database', '🗃️'],
  ['Movies/Home Videos/Wedding/ceremony.mov', 3 * GB, '2024-08-17', '2024-06-22', 'Video', '🎬'],
  ['Movies/trailer-final.mp4', 2.4 * GB, '2025-12-01', '2025-10-12', 'Video', '🎬'],
  ['Documents/Archive/taxes-2019-2023.zip', 2.1 * GB, '2025-03-11', '2024-04-15', 'Archive', '🗜️'],
  ['Downloads/Xcode_16.xip', 1.5 * GB, 'Unknown', '2025-09-16', 'Archive', '🗜️'],
  ['Developer/ml-experiments/model-checkpoint.bin', 1.2 * GB, '2025-10-28', '2025-10-28', 'Binary', '📄'],
  ['Desktop/screen-recording.mov', 1.1 * GB, '2025-12-03', '2025-12-03', 'Video', '🎬'],
  ['Music/GarageBand/album-mixdown.aiff', 320 * MB, '2025-07-19', '2025-07-19', 'Audio', '🎵'],
];

export function demoLargeFilesResult(): LargeFilesResult {
  const files: LargeFile[] = LARGE.map(([relative, size, accessed, modified, type, icon]) => ({
    path: `${DEMO_HOME}/${relative}`,
    name: relative.slice(relative.lastIndexOf('/') + 1),
    size: Math.round(size),
    size_formatted: nativeSizeText(Math.round(size)),
    last_accessed: accessed,
    last_modified: modified,
    file_type: type,
    icon,
  }));
  return { files, total_size: files.reduce((sum, file) => sum + file.size, 0), total_count: files.length };
}

// ---------------------------------------------------------------- duplicates

const DUPLICATES: Array<{ size: number; icon: string; copies: Array<[relative: string, created: string]> }> = [
  {
    size: 1.8 * GB,
    icon: '🎬',
    copies: [
      ['Movies/Home Videos/Holidays 2024/beach-day.mp4', '2024-07-21'],
      ['Desktop/Old Desktop/beach-day.mp4', '2024-09-02'],
    ],
  },
  {
    size: 450 * MB,
    icon: '📄',
    copies: [
      ['Documents/Work/Q4-report.pdf', '2025-01-08'],
      ['Downloads/Q4-report.pdf', '2025-01-09'],
      ['Desktop/Q4-report (1).pdf', '2025-02-14'],
    ],
  },
  {
    size: 96 * MB,
    icon: '🎵',
    copies: [
      ['Music/Music Library/Jazz/take-five.flac', '2022-05-30'],
      ['Downloads/take-five.flac', '2024-11-19'],
    ],
  },
  {
    size: 24 * MB,
    icon: '🖼️',
    copies: [
      ['Pictures/Screenshots/sunset-panorama.jpg', '2023-10-03'],
      ['Downloads/sunset-panorama.jpg', '2024-02-11'],
    ],
  },
  {
    size: 8 * MB,
    icon: '🗜️',
    copies: [
      ['Developer/pelmora-site/assets.zip', '2025-06-02'],
      ['Downloads/assets.zip', '2025-06-02'],
      ['Documents/Archive/assets.zip', '2025-08-29'],
    ],
  },
];

function timestamp(day: string): number {
  return Math.floor(Date.parse(`${day}T12:00:00Z`) / 1000);
}

export function demoDuplicatesResult(): DuplicateScanResult {
  const groups: DuplicateGroup[] = DUPLICATES.map((rawSpec, index) => {
    const spec = { ...rawSpec, size: Math.round(rawSpec.size) };
    const files: DuplicateFile[] = spec.copies.map(([relative, created]) => ({
      path: `${DEMO_HOME}/${relative}`,
      name: relative.slice(relative.lastIndexOf('/') + 1),
      size: spec.size,
      size_formatted: nativeSizeText(spec.size),
      created,
      created_timestamp: timestamp(created),
      icon: spec.icon,
    }));
    const wasted = spec.size * (files.length - 1);
    const hash = `${(index + 1).toString(16).padStart(2, '0')}`.repeat(32);
    return {
      id: `group-${index + 1}`,
      hash,
      size: spec.size,
      size_formatted: nativeSizeText(spec.size),
      file_count: files.length,
      wasted_space: wasted,
      wasted_space_formatted: nativeSizeText(wasted),
      files,
      preview_name: files[0]!.name,
    };
  });
  groups.sort((a, b) => b.wasted_space - a.wasted_space);
  return {
    groups,
    total_duplicates: groups.reduce((sum, group) => sum + group.file_count, 0),
    total_wasted_space: groups.reduce((sum, group) => sum + group.wasted_space, 0),
    total_groups: groups.length,
  };
}
