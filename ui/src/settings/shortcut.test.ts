import { describe, expect, it, vi } from 'vitest';
import { isSettingsShortcut, listenForSettingsShortcut } from './shortcut';

const press = (key: string, mods: Partial<Record<'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey', boolean>> = {}) => ({
  key,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  shiftKey: false,
  ...mods,
});

describe('settings shortcut', () => {
  it.each([
    [press(',', { ctrlKey: true }), true],
    [press(',', { metaKey: true }), true],
    [press(','), false],
    [press(',', { ctrlKey: true, shiftKey: true }), false],
    [press(',', { ctrlKey: true, altKey: true }), false],
    [press('.', { ctrlKey: true }), false],
  ])('%j opens settings: %s', (keys, opens) => {
    expect(isSettingsShortcut(keys)).toBe(opens);
  });

  it('listens until stopped and keeps the key from the page', () => {
    const target = new EventTarget();
    const open = vi.fn();
    const stop = listenForSettingsShortcut(target as unknown as Window, open);
    const event = Object.assign(new Event('keydown', { cancelable: true }), press(',', { ctrlKey: true }));
    target.dispatchEvent(event);
    expect(open).toHaveBeenCalledTimes(1);
    expect(event.defaultPrevented).toBe(true);
    stop();
    target.dispatchEvent(Object.assign(new Event('keydown'), press(',', { ctrlKey: true })));
    expect(open).toHaveBeenCalledTimes(1);
  });
});
