import { describe, expect, it } from 'vitest';
import { initialSmartScan, initialTaskState, returnHome, type TaskState } from './state';

describe('returnHome', () => {
  it('resets the task and keeps the error, volume, zoom level and volume list', () => {
    const node = { name: 'Movies', path: '/home/a/Movies', size: 5, size_formatted: '5 B', is_dir: true };
    const busy: TaskState = {
      ...initialTaskState(),
      selectedTask: 'scan-everything',
      hasResult: true,
      explorerScanning: true,
      error: 'Could not find home directory',
      generation: 4,
      smartScan: {
        ...initialSmartScan(),
        phase: 'complete',
        junkResult: { categories: [], total_size: 1, total_files: 1 },
        activeDetailView: 'junk',
        reviewedSections: ['junk'],
        selectedJunkCategories: ['trash'],
        selectedJunkItems: ['/a'],
        selectedDuplicates: ['/b'],
        selectedLargeFiles: ['/c'],
      },
      sectionCleanup: {
        junk: { status: 'done', result: { deleted_count: 1, deleted_size: 2, failed: [] } },
        duplicates: { status: 'cleaning', result: null },
        'large-files': { status: 'idle', result: null },
      },
      deleteResult: { deleted_count: 1, deleted_size: 2, failed: [] },
      activeJunkCategory: 'trash',
      activeDuplicateGroup: 'group-1',
      explorerResult: { root: { ...node, color: '#000000', children: null }, total_size: 5, total_files: 1, total_folders: 1 },
      volumes: [{ name: 'Home Directory', path: '/home/a', total_space: 0, available_space: 0, is_home: true }],
      selectedVolume: '/media/a/USB',
      selectedPath: '/home/a/Movies',
      selectedNode: node,
      hoveredNode: node,
      progress: {
        current_folder: '/home/a',
        current_file: null,
        folders_scanned: 1,
        files_scanned: 1,
        bytes_scanned: 1,
        percent_complete: 50,
        estimated_seconds_remaining: null,
      },
    };
    expect(returnHome(busy)).toEqual({
      ...initialTaskState(),
      error: busy.error,
      generation: 5,
      volumes: busy.volumes,
      selectedVolume: '/media/a/USB',
      selectedPath: '/home/a/Movies',
    });
  });
});
