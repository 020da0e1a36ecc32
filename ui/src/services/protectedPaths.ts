// The interface's own guard before anything is sent for deletion. The native
// deletion applies the same rules again and refuses a whole request when one
// path breaks them, so dropping such paths here keeps the rest of a cleanup
// going.

const PROTECTED = new Set([
  '/',
  '/System',
  '/Library',
  '/Applications',
  '/Users',
  '/usr',
  '/bin',
  '/sbin',
  '/etc',
  '/var',
  '/private',
  '/cores',
  '/opt',
  '/tmp',
  '/Volumes',
  // Linux system folders.
  '/home',
  '/root',
  '/boot',
  '/dev',
  '/proc',
  '/sys',
  '/run',
  '/lib',
  '/lib32',
  '/lib64',
  '/libx32',
  '/srv',
  '/media',
  '/mnt',
  '/snap',
  '/nix',
]);

const HOME_PARENTS = new Set(['Users', 'home']);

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
  if (PROTECTED.has(normal)) return true;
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
