// The explorer's volume selector: its label and its menu.
import type { DiskVolume } from '../types/records';

export const HOME_TARGET = 'home';
export const HOME_LABEL = 'Home Directory';

export interface VolumeChoice {
  target: string;
  label: string;
  isHome: boolean;
}

export function volumeLabel(target: string, volumes: readonly DiskVolume[]): string {
  if (target === HOME_TARGET) return HOME_LABEL;
  return volumes.find((volume) => volume.path === target)?.name ?? target;
}

/** "Home Directory" first, then every listed volume that is not the home folder's own. */
export function volumeChoices(volumes: readonly DiskVolume[]): VolumeChoice[] {
  return [
    { target: HOME_TARGET, label: HOME_LABEL, isHome: true },
    ...volumes.filter((volume) => !volume.is_home).map((volume) => ({ target: volume.path, label: volume.name, isHome: false })),
  ];
}
