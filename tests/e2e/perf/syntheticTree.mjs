// A synthetic explorer result shaped like a real home folder: top-level
// folders with the native colours, nested folders and files of widely
// spread sizes, and a small-items tile last in every folder.

const COLORS = [
  ['/applications', '#5B7FBF'],
  ['/documents', '#4A9A7C'],
  ['/downloads', '#C97B3A'],
  ['/desktop', '#8B7BB8'],
  ['/pictures', '#B86B8A'],
  ['/movies', '#B85C5C'],
  ['/music', '#5A9EA8'],
  ['/library', '#7A7DB8'],
  ['/.', '#6B7280'],
  ['/developer', '#D97B4A'],
];

function color(path) {
  const lower = path.toLowerCase();
  return COLORS.find(([fragment]) => lower.includes(fragment))?.[1] ?? '#525A6B';
}

/** Sizes as the native side writes them: decimal units, two decimals. */
export function sizeText(bytes) {
  const units = ['B', 'KB', 'MB', 'GB', 'TB'];
  let value = bytes;
  let unit = 0;
  while (value >= 1000 && unit < units.length - 1) {
    value /= 1000;
    unit += 1;
  }
  return `${value.toFixed(2)} ${units[unit]}`;
}

/** Deterministic pseudo-random numbers, so every run draws the same tree. */
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

export function syntheticResult(nodeCount, home = '/home/demo') {
  const next = random(42);
  const top = ['Applications', 'Documents', 'Downloads', 'Desktop', 'Pictures', 'Movies', 'Music', 'Library', 'Developer', '.cache'];
  const root = { name: 'Home', path: home, size: 0, size_formatted: '', is_dir: true, color: '#3D4250', children: [] };
  let count = 1;
  const folders = [];
  for (const name of top) {
    const folder = { name, path: `${home}/${name}`, size: 0, size_formatted: '', is_dir: true, color: '', children: [] };
    folder.color = color(folder.path);
    root.children.push(folder);
    folders.push([folder, 1]);
    count += 1;
  }
  // Breadth first: every folder gets a handful of entries until the count is reached.
  while (count < nodeCount && folders.length > 0) {
    const [folder, depth] = folders.shift();
    const entries = 3 + Math.floor(next() * 12);
    for (let i = 0; i < entries && count < nodeCount; i += 1) {
      const isDir = depth < 7 && next() < 0.35;
      // Real names rarely repeat, and the chart measures each distinct label once.
      const name = isDir ? `folder ${count}` : `file ${count}.${['mov', 'zip', 'psd', 'dmg', 'bin'][i % 5]}`;
      const path = `${folder.path}/${name}`;
      const node = { name, path, size: 0, size_formatted: '', is_dir: isDir, color: color(path), children: isDir ? [] : null };
      if (!isDir) node.size = Math.round(1e6 * Math.exp(next() * 8));
      folder.children.push(node);
      count += 1;
      if (isDir) folders.push([node, depth + 1]);
    }
  }
  const small = [];
  (function total(node) {
    if (!node.children) return node.size;
    let sum = 0;
    for (const child of node.children) sum += total(child);
    const rest = Math.round(1e5 * (1 + next() * 50));
    node.size = sum + rest;
    node.children.sort((a, b) => b.size - a.size);
    if (node.children.length === 0) node.children = null;
    else small.push([node, rest]);
    return node.size;
  })(root);
  // The small-items tiles replace a few of the plain files so the count stays exact.
  for (const [folder, rest] of small.slice(0, 200)) {
    const last = folder.children.findIndex((child) => !child.is_dir);
    if (last < 0) continue;
    const [removed] = folder.children.splice(last, 1);
    folder.children.push({
      name: '[small items]',
      path: `${folder.path}/[small items]`,
      size: rest + removed.size,
      size_formatted: '',
      is_dir: false,
      color: '#4A4E5A',
      children: null,
    });
  }
  let nodes = 0;
  let files = 0;
  let dirs = 0;
  (function finish(node) {
    nodes += 1;
    if (node.is_dir) dirs += 1;
    else files += 1;
    node.size_formatted = sizeText(node.size);
    for (const child of node.children ?? []) finish(child);
  })(root);
  return { result: { root, total_size: root.size, total_files: files, total_folders: dirs }, nodes };
}
