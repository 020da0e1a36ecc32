// The notice a result screen shows when its scans could not read some
// folders: a scan that saw little because it could read little must not
// read as good news ("0 B can be cleaned!", "No duplicate files").
import type { UnreadableFields } from '../types/records';

/**
 * "3 folders could not be read: /a, /b, /c" for the answers of one screen's
 * scans (several scans may meet the same folder: a folder named by more than
 * one is counted once); null when every folder could be read.
 */
export function unreadableNotice(answers: ReadonlyArray<UnreadableFields | null | undefined>): string | null {
  let count = 0;
  const named: string[] = [];
  for (const answer of answers) {
    if (!answer || !answer.unreadable_folder_count) continue;
    count += answer.unreadable_folder_count;
    for (const path of answer.unreadable_folders ?? []) {
      if (named.includes(path)) count -= 1;
      else named.push(path);
    }
  }
  if (count <= 0) return null;
  named.sort();
  const noun = count === 1 ? 'folder' : 'folders';
  const more = count > named.length && named.length > 0 ? ` and ${count - named.length} more` : '';
  return named.length > 0
    ? `${count} ${noun} could not be read: ${named.join(', ')}${more}`
    : `${count} ${noun} could not be read`;
}
