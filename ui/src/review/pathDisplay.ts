// The copies of a duplicate group usually share most of their path; the part
// that tells them apart is what the user needs to see in a narrow column.

const ELLIPSIS = '…';

function commonPrefix(lists: string[][]): number {
  let length = 0;
  for (;;) {
    const first = lists[0]?.[length];
    if (first === undefined || lists.some((list) => list.length <= length || list[length] !== first)) return length;
    length += 1;
  }
}

/**
 * Each path cut to the folders that differ between the paths: leading and
 * trailing runs of folders that every path shares (two or more) become "…",
 * and every path keeps its name and at least its last differing folder.
 * "/home/ann/Downloads/a.png" beside "/home/ann/Documents/a.png" reads
 * "…/Downloads/a.png". A single path is left whole.
 */
export function distinguishingPaths(paths: readonly string[]): string[] {
  if (new Set(paths).size < 2) return [...paths];
  const split = paths.map((path) => {
    const parts = path.split('/').filter((part) => part.length > 0);
    return { folders: parts.slice(0, -1), name: parts.at(-1) ?? '' };
  });
  const shortest = Math.min(...split.map(({ folders }) => folders.length));
  // Folders named alike keep the last of them: it names where each copy is.
  const prefix = Math.min(commonPrefix(split.map(({ folders }) => folders)), Math.max(0, shortest - 1));
  const rest = split.map(({ folders }) => folders.slice(prefix).reverse());
  const suffix = Math.min(commonPrefix(rest), Math.max(0, shortest - prefix - 1));
  return split.map(({ folders, name }, index) => {
    const cutPrefix = prefix >= 2;
    const cutSuffix = suffix >= 2;
    const start = cutPrefix ? prefix : 0;
    const end = cutSuffix ? folders.length - suffix : folders.length;
    const middle = folders.slice(start, end);
    const parts = [...(cutPrefix ? [ELLIPSIS] : ['']), ...middle, ...(cutSuffix ? [ELLIPSIS] : []), name];
    return parts.length === 1 ? paths[index]! : parts.join('/');
  });
}
