// Duplicate previews: a picture answer can be several megabytes, so the
// answer for the group shown last is the only one drawn; an answer that
// arrives after the user moved on is kept for a return to its group, and a
// picture already on its way is never asked for twice. A picture dropped
// from the cache is released (an object address holds the whole file).

export type PreviewAnswer = { kind: 'shown'; src: string } | { kind: 'failed'; error: unknown };

export interface PreviewLoader {
  /** The picture of `path` when it has arrived before. */
  cached(path: string): string | undefined;
  /**
   * Asks for the picture of `path` and calls `show` once with the answer,
   * unless the returned function was called first (the group was left).
   */
  load(path: string, show: (answer: PreviewAnswer) => void): () => void;
  /** Releases every kept picture; for when the screen closes. */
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
    // Oldest first in a Map: drop from the front.
    while (pictures.size > keep) forget(pictures.keys().next().value!);
  };

  const fetchPicture = (path: string): Promise<string> => {
    let pending = inFlight.get(path);
    if (!pending) {
      pending = read(path)
        .then((answer) => {
          if (typeof answer !== 'string') throw new Error('Unexpected preview answer');
          remember(path, answer);
          return answer;
        })
        .finally(() => inFlight.delete(path));
      inFlight.set(path, pending);
    }
    return pending;
  };

  return {
    cached: (path) => pictures.get(path),
    load(path, show) {
      let left = false;
      fetchPicture(path).then(
        (src) => {
          if (!left) show({ kind: 'shown', src });
        },
        (error: unknown) => {
          if (!left) show({ kind: 'failed', error });
        },
      );
      return () => {
        left = true;
      };
    },
    clear() {
      for (const path of [...pictures.keys()]) forget(path);
    },
  };
}
