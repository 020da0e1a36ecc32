// Where the treemap is zoomed: breadcrumbs, the parent rule, the click rule,
// and the path a reveal should show.
import type { TreemapNode } from '../types/records';

export interface Crumb {
  name: string;
  path: string;
}

type RootLike = Pick<TreemapNode, 'name' | 'path'>;

/**
 * The root first, then one crumb per folder from the root down to the
 * selected path. Without a result, a single "Home" crumb.
 */
export function buildCrumbs(root: RootLike | null, selectedPath: string): Crumb[] {
  if (!root) return [{ name: 'Home', path: '' }];
  const crumbs: Crumb[] = [{ name: root.name, path: root.path }];
  if (selectedPath === '' || selectedPath === root.path) return crumbs;
  const rest = selectedPath.startsWith(root.path) ? selectedPath.slice(root.path.length) : selectedPath;
  for (const piece of rest.split('/')) {
    if (piece === '') continue;
    const previous = crumbs[crumbs.length - 1]!.path;
    crumbs.push({ name: piece, path: previous === '/' ? `/${piece}` : `${previous}/${piece}` });
  }
  return crumbs;
}

/** One level up from `path`, never above the root. */
export function parentOfPath(path: string, rootPath: string): string {
  if (path === '' || path === rootPath) return rootPath;
  const cut = path.lastIndexOf('/');
  if (cut <= 0) return rootPath;
  const parent = path.slice(0, cut);
  return parent.length < rootPath.length ? rootPath : parent;
}

/**
 * The level to show after a tile was clicked: the tile of the level shown
 * zooms out one level, any other tile zooms into it.
 */
export function levelAfterClick(tilePath: string, selectedPath: string, rootPath: string): string {
  return tilePath === selectedPath ? parentOfPath(selectedPath, rootPath) : tilePath;
}

const SMALL_ENTRY_ENDINGS = ['/[small items]', '/[small files]'];

/** The small-entries tile stands for files in its folder, so the folder is what gets revealed. */
export function revealTarget(path: string): string {
  for (const ending of SMALL_ENTRY_ENDINGS) {
    if (path.endsWith(ending)) return path.slice(0, -ending.length) || '/';
  }
  return path;
}
