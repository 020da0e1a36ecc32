import { describe, expect, it } from 'vitest';
import type { DiskVolume } from '../types/records';
import { volumeChoices, volumeLabel } from './volumes';

const volume = (name: string, path: string, is_home = false): DiskVolume => ({
  name,
  path,
  total_space: 100,
  available_space: 50,
  is_home,
});

const volumes = [volume('Home', '/home/u', true), volume('Backup', '/media/u/Backup'), volume('Data', '/mnt/data')];

describe('volume selector', () => {
  it.each([
    ['home', 'Home Directory'],
    ['/media/u/Backup', 'Backup'],
    ['/not/listed', '/not/listed'],
  ])('target %j is labelled %j', (target, label) => {
    expect(volumeLabel(target, volumes)).toBe(label);
  });

  it('lists "Home Directory" first, then the volumes that are not the home folder', () => {
    expect(volumeChoices(volumes)).toEqual([
      { target: 'home', label: 'Home Directory', isHome: true },
      { target: '/media/u/Backup', label: 'Backup', isHome: false },
      { target: '/mnt/data', label: 'Data', isHome: false },
    ]);
    expect(volumeChoices([])).toHaveLength(1);
  });
});
