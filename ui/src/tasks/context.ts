// What the task actions get from the root: the latest state and settings, a
// way to change the state, and the shared services.
import type { TaskState } from '../navigation/state';
import type { Logger } from '../services/logger';
import type { ScanCache } from '../services/scanCache';
import type { Settings, SettingsUpdate } from '../services/settings';

export interface TaskContext {
  /** The latest task state (not the one of the last render). */
  getState(): TaskState;
  /** Applies a change to the latest state; changes made in sequence never overwrite each other. */
  update(change: (state: TaskState) => TaskState): void;
  getSettings(): Settings;
  updateSettings(update: SettingsUpdate): void;
  /** True when sample data replaces scans and deletions. */
  isDemoMode(): boolean;
  cache: ScanCache;
  log: Logger;
}
