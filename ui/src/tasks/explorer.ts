// Disk explorer task: volume list, scans (with the scan cache), cancel.
import type { NodeInfo } from '../navigation/state';
import type { TaskContext } from './context';

export async function openExplorer(ctx: TaskContext): Promise<void> {
  ctx.log.warn('Disk Explorer is not available yet');
}

export async function scanExplorer(_ctx: TaskContext, _target: string, _forceRescan: boolean): Promise<void> {}

export function cancelExplorerScan(_ctx: TaskContext): void {}

export function selectExplorerPath(ctx: TaskContext, path: string, node: NodeInfo | null): void {
  ctx.update((state) => ({ ...state, selectedPath: path, selectedNode: node }));
}
