// Duplicate previews: a picture answer can be several megabytes, so the
// answer for the group shown last is the only one drawn; an answer that
// arrives after the user moved on is kept for a return to its group, and a
// picture already on its way is never asked for twice. A picture dropped
// from the cache is released (an object address holds the whole file), but
// never the one on screen: late answers for groups already left would
// otherwise push it out while its <img> still uses it.

export type PreviewAnswer = { kind: 'shown'; src: string } | { kind: 'failed'; error: unknown };

export interface PreviewLoader {
  /** The picture of `path` when it has arrived before. */
  cached(path: string): string | undefined;
  /**
   * Shows the picture of `path` (asking for it unless it is cached) and calls
   * `show` once with the answer, unless the returned function was called
   * first (the group was left). Until then `path` is the picture on screen
   * and stays held.
   */
  load(path: string, show: (answer: PreviewAnswer) => void): () => void;
  /**
   * Releases every kept picture, and every answer still on its way when it
   * arrives; for when the screen closes. The loader stays usable.
   */
  clear(): void;
}

export interface PreviewLoaderOptions {
  /** How many pictures stay cached. */
  keep?: number;
  /** Called once for every picture the loader no longer holds. */
  release?: (src: string) => void;
}

export function createPreviewLoader(
  read: (path: string) => Promise<unknown>,
  { keep = 6, release = () => {} }: PreviewLoaderOptions = {},
): PreviewLoader {
  const pictures = new Map<string, string>();
  const inFlight = new Map<string, Promise<string>>();
  // The latest load not yet left; the token tells a stale leave from the live one.
  let onScreen: { path: string } | null = null;
  // Bumped by clear(): answers asked for before it belong to a closed screen.
  let era = 0;

  const forget = (path: string) => {
    const src = pictures.get(path);
    if (src === undefined) return;
    pictures.delete(path);
    release(src);
  };

  const remember = (path: string, src: string) => {
    if (pictures.get(path) !== src) forget(path);
    pictures.delete(path);
    pictures.set(path, src);
    // Oldest first in a Map: drop from the front, stepping over the picture on screen.
    for (const old of [...pictures.keys()]) {
      if (pictures.size <= keep) break;
      if (old !== onScreen?.path) forget(old);
    }
  };

  const fetchPicture = (path: string): Promise<string> => {
    const kept = pictures.get(path);
    if (kept !== undefined) {
      remember(path, kept);
      return Promise.resolve(kept);
    }
    let pending = inFlight.get(path);
    if (!pending) {
      const askedIn = era;
      const asking: Promise<string> = read(path)
        .then((answer) => {
          if (typeof answer !== 'string') throw new Error('Unexpected preview answer');
          // Nobody clears a closed screen's loader again: keeping it would hold the file.
          if (askedIn !== era) release(answer);
          else remember(path, answer);
          return answer;
        })
        .finally(() => {
          if (inFlight.get(path) === asking) inFlight.delete(path);
        });
      pending = asking;
      inFlight.set(path, pending);
    }
    return pending;
  };

  return {
    cached: (path) => pictures.get(path),
    load(path, show) {
      const shown = { path };
      onScreen = shown;
      const loadedIn = era;
      let left = false;
      const drawn = () => !left && loadedIn === era;
      fetchPicture(path).then(
        (src) => {
          if (drawn()) show({ kind: 'shown', src });
        },
        (error: unknown) => {
          if (drawn()) show({ kind: 'failed', error });
        },
      );
      return () => {
        left = true;
        if (onScreen === shown) onScreen = null;
      };
    },
    clear() {
      era += 1;
      inFlight.clear();
      for (const path of [...pictures.keys()]) forget(path);
    },
  };
}
