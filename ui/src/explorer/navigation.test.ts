import { describe, expect, it } from 'vitest';
import { buildCrumbs, levelAfterClick, parentOfPath, revealTarget } from './navigation';

describe('buildCrumbs', () => {
  const root = { name: 'Home', path: '/Users/demo' };

  it('splits the selected path below the root into one crumb per folder', () => {
    expect(buildCrumbs(root, '/Users/demo/Movies/Home Videos')).toEqual([
      { name: 'Home', path: '/Users/demo' },
      { name: 'Movies', path: '/Users/demo/Movies' },
      { name: 'Home Videos', path: '/Users/demo/Movies/Home Videos' },
    ]);
  });

  it.each([[''], ['/Users/demo']])('selected path %j gives the root alone', (selected) => {
    expect(buildCrumbs(root, selected)).toEqual([root]);
  });

  it('without a result there is one "Home" crumb', () => {
    expect(buildCrumbs(null, '/anything')).toEqual([{ name: 'Home', path: '' }]);
  });

  it('does not double the slash below a root at "/"', () => {
    expect(buildCrumbs({ name: 'File System', path: '/' }, '/var/log')).toEqual([
      { name: 'File System', path: '/' },
      { name: 'var', path: '/var' },
      { name: 'log', path: '/var/log' },
    ]);
  });
});

describe('parentOfPath', () => {
  it.each([
    ['', '/Users/demo', '/Users/demo'],
    ['/Users/demo', '/Users/demo', '/Users/demo'],
    ['/Users/demo/Movies', '/Users/demo', '/Users/demo'],
    ['/Users/demo/Movies/Home Videos', '/Users/demo', '/Users/demo/Movies'],
    ['/Users', '/Users/demo', '/Users/demo'],
    ['relative', '/Users/demo', '/Users/demo'],
    ['/var', '/', '/'],
    ['/var/log', '/', '/var'],
  ])('parent of %j under root %j is %j', (path, rootPath, parent) => {
    expect(parentOfPath(path, rootPath)).toBe(parent);
  });
});

describe('levelAfterClick', () => {
  const rootPath = '/Users/demo';

  it('a tile other than the level shown zooms into it', () => {
    expect(levelAfterClick('/Users/demo/Movies', '', rootPath)).toBe('/Users/demo/Movies');
  });

  it('the tile of the level shown zooms out one level', () => {
    expect(levelAfterClick('/Users/demo/Movies/Clips', '/Users/demo/Movies/Clips', rootPath)).toBe('/Users/demo/Movies');
  });

  it('clicking the root tile at the root stays at the root', () => {
    const first = levelAfterClick(rootPath, '', rootPath);
    expect(first).toBe(rootPath);
    expect(levelAfterClick(rootPath, first, rootPath)).toBe(rootPath);
  });
});

describe('revealTarget', () => {
  it.each([
    ['/Users/demo/Movies/[small items]', '/Users/demo/Movies'],
    ['/Users/demo/Movies/[small files]', '/Users/demo/Movies'],
    ['//[small items]', '/'],
    ['/Users/demo/Movies/ceremony.mov', '/Users/demo/Movies/ceremony.mov'],
    ['/Users/demo/[small items] notes', '/Users/demo/[small items] notes'],
  ])('%j reveals %j', (path, target) => {
    expect(revealTarget(path)).toBe(target);
  });
});
