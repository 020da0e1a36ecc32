// The Smart Scan cleanup: selected paths of each section to delete_files, in order.
import type { TaskContext } from './context';

export async function cleanAll(ctx: TaskContext): Promise<void> {
  ctx.log.warn('Cleanup is not available yet');
}
