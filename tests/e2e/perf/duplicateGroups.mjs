// A synthetic duplicate-scan answer shaped like a photo library copied to a
// backup disk more than once: groups of two to four copies of a picture, in
// folders by year and month, most copies made on the same day as another.

import { sizeText } from './syntheticTree.mjs';

const DAY = 86400;

function dateText(seconds) {
  return new Date(seconds * 1000).toISOString().slice(0, 10);
}

/** `groupCount` groups; answers { result, files }. */
export function syntheticDuplicates(groupCount, home = '/home/perf') {
  const groups = [];
  let files = 0;
  let wasted = 0;
  const places = ['Pictures', 'Backup/Pictures', 'Backup/old-laptop/Pictures', 'Downloads'];
  for (let g = 0; g < groupCount; g += 1) {
    const year = 2015 + (g % 10);
    const month = String(1 + (g % 12)).padStart(2, '0');
    const name = `IMG_${year}${month}${String(g % 10000).padStart(4, '0')}_${g}.jpg`;
    const size = 200_000 + ((g * 7919) % 8_000_000);
    const copies = 2 + (g % 3);
    const taken = Date.UTC(year, g % 12, 1 + (g % 28)) / 1000;
    const groupFiles = [];
    for (let c = 0; c < copies; c += 1) {
      // The copies of one group are made on the same day, hours apart.
      const created = taken + DAY * (c === copies - 1 ? 30 : 0) + c * 3600;
      groupFiles.push({
        path: `${home}/${places[c]}/${year}/${month}/${name}`,
        name,
        size,
        size_formatted: sizeText(size),
        created: dateText(created),
        created_timestamp: created,
        icon: '🖼️',
      });
    }
    files += copies;
    wasted += size * (copies - 1);
    groups.push({
      id: `g${g}`,
      hash: g.toString(16).padStart(64, '0'),
      size,
      size_formatted: sizeText(size),
      file_count: copies,
      wasted_space: size * (copies - 1),
      wasted_space_formatted: sizeText(size * (copies - 1)),
      files: groupFiles,
      preview_name: name,
    });
  }
  groups.sort((a, b) => b.wasted_space - a.wasted_space);
  return {
    result: { groups, total_duplicates: files - groupCount, total_wasted_space: wasted, total_groups: groupCount },
    files,
  };
}
