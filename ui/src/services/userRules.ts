// What the user told Pelmora to leave alone. The native side owns the rules
// (its settings file) and enforces them; the interface only shows and edits
// them through get_user_rules and set_user_rules.
import { chooseFolder, invoke } from '../bridge';

export interface UserRules {
  excluded_folders: string[];
  excluded_patterns: string[];
  reference_folders: string[];
  settings_file?: string | null;
  /** A settings file that could not be used (kept aside), or entries ignored. */
  problem?: string | null;
}

export type RuleList = 'excluded_folders' | 'excluded_patterns' | 'reference_folders';

const ARGUMENT: Record<RuleList, string> = {
  excluded_folders: 'excludedFolders',
  excluded_patterns: 'excludedPatterns',
  reference_folders: 'referenceFolders',
};

export const EMPTY_RULES: UserRules = { excluded_folders: [], excluded_patterns: [], reference_folders: [] };

function asRules(answer: unknown): UserRules {
  const a = answer as Partial<UserRules> | null;
  const list = (value: unknown) => (Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string') : []);
  return {
    excluded_folders: list(a?.excluded_folders),
    excluded_patterns: list(a?.excluded_patterns),
    reference_folders: list(a?.reference_folders),
    settings_file: typeof a?.settings_file === 'string' ? a.settings_file : null,
    problem: typeof a?.problem === 'string' ? a.problem : null,
  };
}

export async function getUserRules(): Promise<UserRules> {
  return asRules(await invoke('get_user_rules', {}));
}

/** Saves one list as given; the native side checks it and answers every list. */
export async function setRuleList(list: RuleList, values: string[]): Promise<UserRules> {
  return asRules(await invoke('set_user_rules', { [ARGUMENT[list]]: values }));
}

/** The list with `value` added once (trailing slashes of folders dropped). */
export function withRule(values: readonly string[], value: string, isFolder: boolean): string[] {
  let v = value.trim();
  if (isFolder) while (v.length > 1 && v.endsWith('/')) v = v.slice(0, -1);
  if (v === '' || values.includes(v)) return [...values];
  return [...values, v];
}

/** What is wrong with a typed entry before it is sent, or null. */
export function entryProblem(value: string, isFolder: boolean): string | null {
  const v = value.trim();
  if (v === '') return isFolder ? 'Type a folder path' : 'Type a pattern';
  if (isFolder && !v.startsWith('/')) return 'A folder must be an absolute path, starting with /';
  if (!isFolder && v.includes('/')) return 'A pattern matches one name, so it cannot hold "/"';
  return null;
}

/** "Always leave alone": the folder or file joins the excluded folders. */
export async function alwaysLeaveAlone(path: string): Promise<UserRules> {
  const rules = await getUserRules();
  return setRuleList('excluded_folders', withRule(rules.excluded_folders, path, true));
}

/**
 * Adds a folder picked in the window's dialog titled `title` to `list`, checked
 * like a typed one; null when the dialog was cancelled (nothing is saved).
 * Rejects with the reason when the folder is refused.
 */
export async function addChosenFolder(list: RuleList, values: readonly string[], title: string): Promise<UserRules | null> {
  const chosen = await chooseFolder(title);
  if (chosen === null) return null;
  const problem = entryProblem(chosen, true);
  if (problem) throw problem;
  return setRuleList(list, withRule(values, chosen, true));
}
