// The interface's own guard before anything is sent for deletion. The native
// deletion applies the same rules again and refuses a whole request when one
// path breaks them, so dropping such paths here keeps the rest of a cleanup
// going.

// The folders themselves; below them the file system's permissions decide.
const PROTECTED = new Set([
  '/',
  '/System',
  '/Library',
  '/Applications',
  '/Users',
  '/private',
  '/cores',
  '/tmp',
  '/Volumes',
  '/home',
  '/root',
  '/media',
  '/mnt',
  '/nix',
  '/var/tmp',
  '/var/crash',
  '/run/media',
]);

// Linux keeps no one, root included, from removing these trees, so nothing
// inside them is offered either; every top-level folder named lib* is one.
const SYSTEM_TREES = [
  '/usr',
  '/etc',
  '/boot',
  '/bin',
  '/sbin',
  '/opt',
  '/srv',
  '/var',
  '/proc',
  '/sys',
  '/dev',
  '/run',
  '/snap',
];
const SYSTEM_TREE_PREFIX = '/lib';

// Users' places inside the system trees: what lies below them passes.
const USER_PLACES_IN_SYSTEM_TREES = ['/var/tmp', '/var/crash', '/run/media'];

const HOME_PARENTS = new Set(['Users', 'home']);

function atOrBelow(path: string, folder: string): boolean {
  return path === folder || path.startsWith(folder + '/');
}

function inSystemTree(normal: string): boolean {
  if (USER_PLACES_IN_SYSTEM_TREES.some((place) => atOrBelow(normal, place))) return false;
  return normal.startsWith(SYSTEM_TREE_PREFIX) || SYSTEM_TREES.some((tree) => atOrBelow(normal, tree));
}

/**
 * Lexical form of an absolute path: repeated slashes collapsed, "." and ".."
 * resolved, no trailing slash; "/" for the root and for an empty path.
 * Relative paths are returned with only their trailing slashes removed.
 */
export function normalizePath(path: string): string {
  const trimmed = path.replace(/\/+$/, '');
  // An empty path, or one of slashes only, stands for the root.
  if (trimmed === '') return '/';
  if (!path.startsWith('/')) return trimmed;
  const parts: string[] = [];
  for (const part of path.split('/')) {
    if (part === '' || part === '.') continue;
    if (part === '..') parts.pop();
    else parts.push(part);
  }
  return '/' + parts.join('/');
}

export function isProtectedPath(path: string): boolean {
  if (path.startsWith('docker:')) return false;
  const normal = normalizePath(path);
  if (PROTECTED.has(normal) || inSystemTree(normal)) return true;
  const parts = normal.split('/').filter((part) => part !== '');
  // A home folder itself: /Users/<name> or /home/<name>.
  return normal.startsWith('/') && parts.length === 2 && HOME_PARENTS.has(parts[0]!);
}

/** The paths that may be sent for deletion, in order; the rest are reported on the console. */
export function filterProtectedPaths(paths: readonly string[]): string[] {
  const allowed: string[] = [];
  const blocked: string[] = [];
  for (const path of paths) {
    (isProtectedPath(path) ? blocked : allowed).push(path);
  }
  if (blocked.length > 0) {
    console.warn('[SECURITY] Blocked deletion of protected paths:', blocked);
  }
  return allowed;
}
