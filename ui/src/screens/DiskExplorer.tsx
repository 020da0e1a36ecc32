import { TreemapChart } from '../charts/TreemapChart';
import { ComingSoon } from '../components/ComingSoon';
import type { TaskState } from '../navigation/state';
import type { Settings } from '../services/settings';
import type { TaskActions } from '../tasks/actions';
import type { TreemapNode } from '../types/records';

export interface DiskExplorerProps {
  tasks: TaskState;
  actions: TaskActions;
  settings: Settings;
  /** Only when the build is a development build and the setting is on. */
  showDebugPanel: boolean;
}

function flatten(node: TreemapNode, parent: string, out: { ids: string[]; labels: string[]; parents: string[]; values: number[] }) {
  out.ids.push(node.path);
  out.labels.push(node.name);
  out.parents.push(parent);
  out.values.push(node.size);
  node.children?.forEach((child) => flatten(child, node.path, out));
  return out;
}

export function DiskExplorer({ tasks, actions }: DiskExplorerProps) {
  const root = tasks.explorerResult?.root;
  const lists = root ? flatten(root, '', { ids: [], labels: [], parents: [], values: [] }) : null;
  return (
    <ComingSoon title="Disk Explorer">
      {lists && (
        <div style={{ width: 640, height: 360 }}>
          <TreemapChart
            data={[{ type: 'treemap', ...lists, branchvalues: 'total' }]}
            layout={{ margin: { t: 0, l: 0, r: 0, b: 0 }, paper_bgcolor: 'transparent' }}
            config={{ displayModeBar: false, responsive: true }}
            style={{ width: '100%', height: '100%' }}
          />
        </div>
      )}
      <button type="button" className="btn" onClick={actions.goHome}>
        ← Back
      </button>
    </ComingSoon>
  );
}
