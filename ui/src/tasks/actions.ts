// The actions the root hands to the screens, built once over the task context.
import type { SectionName } from '../navigation/state';
import type { TaskContext } from './context';
import { cleanAll, undoCleanup } from './cleanup';
import { cancelExplorerScan, openExplorer, scanExplorer, selectExplorerPath } from './explorer';
import {
  backToSummary,
  cancelSmartScan,
  leaveSmartScan,
  nextSection,
  openSection,
  retryPhase,
  startReview,
  startSmartScan,
} from './smartScan';

export function createTaskActions(ctx: TaskContext, goHome: () => void) {
  return {
    goHome,
    startSmartScan: () => void startSmartScan(ctx),
    cancelSmartScan: () => cancelSmartScan(ctx),
    leaveSmartScan: () => leaveSmartScan(ctx),
    retryPhase: (section: SectionName) => void retryPhase(ctx, section),
    startReview: () => startReview(ctx),
    openSection: (section: SectionName) => openSection(ctx, section),
    nextSection: (section: SectionName) => nextSection(ctx, section),
    backToSummary: (section: SectionName) => backToSummary(ctx, section),
    cleanAll: () => void cleanAll(ctx),
    undoCleanup: () => void undoCleanup(ctx),
    openExplorer: () => void openExplorer(ctx),
    scanExplorer: (target: string, forceRescan: boolean, compareWith?: number) =>
      void scanExplorer(ctx, target, forceRescan, compareWith),
    cancelExplorerScan: () => cancelExplorerScan(ctx),
    selectExplorerPath: (path: string, node: Parameters<typeof selectExplorerPath>[2]) =>
      selectExplorerPath(ctx, path, node),
    update: ctx.update,
  };
}

export type TaskActions = ReturnType<typeof createTaskActions>;
