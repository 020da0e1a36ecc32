// Smart Scan: the three scans in sequence and the review navigation.
import type { SectionName } from '../navigation/state';
import type { TaskContext } from './context';

export async function startSmartScan(ctx: TaskContext): Promise<void> {
  ctx.log.warn('Smart Scan is not available yet');
}

export function startReview(_ctx: TaskContext): void {}

export function openSection(_ctx: TaskContext, _section: SectionName): void {}

export function nextSection(_ctx: TaskContext, _section: SectionName): void {}

export function backToSummary(_ctx: TaskContext, _section: SectionName): void {}
