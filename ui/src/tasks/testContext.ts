// A task context over plain variables, for the tests of the task bodies.
import { initialTaskState, type TaskState } from '../navigation/state';
import { createScanCache } from '../services/scanCache';
import { defaultSettings } from '../services/settings';
import { MemoryStorage } from '../testing/memoryStorage';
import { recordingLogger } from '../testing/recordingLogger';
import type { TaskContext } from './context';

export function testContext(initial: TaskState = initialTaskState()) {
  let state = initial;
  const settings = defaultSettings();
  const log = recordingLogger();
  const flags = { demo: false };
  const ctx: TaskContext = {
    getState: () => state,
    update: (change) => {
      state = change(state);
    },
    getSettings: () => settings,
    updateSettings: () => {},
    isDemoMode: () => flags.demo,
    cache: createScanCache(new MemoryStorage(), log),
    log,
  };
  return { ctx, log, settings, flags, state: () => state };
}

/** A promise settled by the test. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** Lets every pending promise callback run. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
}
