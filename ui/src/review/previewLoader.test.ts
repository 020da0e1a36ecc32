import { describe, expect, it, vi } from 'vitest';
import { deferred, settle } from '../tasks/testContext';
import { createPreviewLoader, type PreviewAnswer } from './previewLoader';

function reads() {
  const pending = new Map<string, ReturnType<typeof deferred<unknown>>>();
  const read = vi.fn((path: string) => {
    const answer = deferred<unknown>();
    pending.set(path, answer);
    return answer.promise;
  });
  return { read, answer: (path: string) => pending.get(path)! };
}

describe('preview loader', () => {
  it('a later group is drawn as soon as its own picture arrives; the superseded answer is dropped but kept', async () => {
    const { read, answer } = reads();
    const loader = createPreviewLoader(read);
    const shown: [string, PreviewAnswer][] = [];
    const leaveFirst = loader.load('/big.png', (a) => shown.push(['/big.png', a]));
    leaveFirst();
    loader.load('/small.png', (a) => shown.push(['/small.png', a]));

    answer('/small.png').resolve('data:small');
    await settle();
    expect(shown).toEqual([['/small.png', { kind: 'shown', src: 'data:small' }]]);

    answer('/big.png').resolve('data:big');
    await settle();
    expect(shown).toHaveLength(1);
    // Back to the first group: its picture is there at once, not asked for again.
    expect(loader.cached('/big.png')).toBe('data:big');
    expect(read).toHaveBeenCalledTimes(2);
  });

  it('asks once for a picture already on its way, and forgets failures', async () => {
    const { read, answer } = reads();
    const loader = createPreviewLoader(read);
    const show = vi.fn();
    loader.load('/a.png', () => {})();
    loader.load('/a.png', show);
    expect(read).toHaveBeenCalledTimes(1);
    answer('/a.png').reject('Permission denied');
    await settle();
    expect(show).toHaveBeenCalledWith({ kind: 'failed', error: 'Permission denied' });
    expect(loader.cached('/a.png')).toBeUndefined();
    loader.load('/a.png', show);
    expect(read).toHaveBeenCalledTimes(2);
  });

  it('keeps only the most recent pictures and releases each dropped one once', async () => {
    const release = vi.fn();
    const loader = createPreviewLoader(async (path) => `blob:${path}`, { keep: 2, release });
    for (const path of ['/1', '/2', '/1', '/3']) {
      loader.load(path, () => {});
      await settle();
    }
    expect(['/1', '/2', '/3'].map((path) => loader.cached(path))).toEqual(['blob:/1', undefined, 'blob:/3']);
    expect(release.mock.calls).toEqual([['blob:/2']]);

    loader.clear();
    expect(release.mock.calls.flat().sort()).toEqual(['blob:/1', 'blob:/2', 'blob:/3']);
    expect(loader.cached('/1')).toBeUndefined();
    // Still usable after a clear: the picture is asked for again.
    const show = vi.fn();
    loader.load('/1', show);
    await settle();
    expect(show).toHaveBeenCalledWith({ kind: 'shown', src: 'blob:/1' });
  });

  it('never releases the picture on screen when answers for groups already left arrive after it', async () => {
    const { read, answer } = reads();
    const release = vi.fn();
    const loader = createPreviewLoader(read, { keep: 2, release });
    const left = ['/l0', '/l1', '/l2'];
    for (const path of left) loader.load(path, () => {})();
    const show = vi.fn();
    let leaveCurrent = loader.load('/current', show);
    answer('/current').resolve('blob:current');
    await settle();
    expect(show).toHaveBeenCalledWith({ kind: 'shown', src: 'blob:current' });

    for (const path of left) answer(path).resolve(`blob:${path}`);
    await settle();
    expect(release).not.toHaveBeenCalledWith('blob:current');
    expect(loader.cached('/current')).toBe('blob:current');
    expect(release.mock.calls).toEqual([['blob:/l0'], ['blob:/l1']]);

    // Back on a cached picture: held again, and still never asked for twice.
    leaveCurrent();
    loader.load('/other', () => {})();
    leaveCurrent = loader.load('/current', show);
    answer('/other').resolve('blob:/other');
    await settle();
    expect(release).not.toHaveBeenCalledWith('blob:current');
    expect(read).toHaveBeenCalledTimes(5);

    // Once left it is an ordinary cache entry again.
    leaveCurrent();
    loader.load('/next', () => {});
    answer('/next').resolve('blob:/next');
    await settle();
    expect(release).toHaveBeenCalledWith('blob:current');
  });

  it('releases answers that arrive after the screen closed, and a reopened screen asks again', async () => {
    const { read, answer } = reads();
    const release = vi.fn();
    const loader = createPreviewLoader(read, { release });
    const closedShow = vi.fn();
    loader.load('/late', () => {})();
    const late = answer('/late');
    loader.load('/open', closedShow);
    const open = answer('/open');
    loader.clear();

    late.resolve('blob:late');
    await settle();
    expect(release).toHaveBeenCalledWith('blob:late');
    expect(loader.cached('/late')).toBeUndefined();

    // The same loader on the reopened screen (as a remount reuses it): its own answer is
    // drawn and kept, while the one asked for before the close is released unseen.
    const show = vi.fn();
    loader.load('/open', show);
    expect(read).toHaveBeenCalledTimes(3);
    answer('/open').resolve('blob:open-again');
    open.resolve('blob:open-closed');
    await settle();
    expect(show.mock.calls).toEqual([[{ kind: 'shown', src: 'blob:open-again' }]]);
    expect(closedShow).not.toHaveBeenCalled();
    expect(loader.cached('/open')).toBe('blob:open-again');
    expect(release.mock.calls.flat().sort()).toEqual(['blob:late', 'blob:open-closed']);
  });
});
