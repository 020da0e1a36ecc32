// The "Leave alone" section of the settings: excluded folders, excluded
// patterns and reference folders, read from and saved to the native side,
// which checks every change (an entry it refuses is shown with its reason).
import { X } from 'lucide-react';
import { useEffect, useState } from 'react';
import { canChooseFolders, errorText } from '../bridge';
import { createLogger } from '../services/logger';
import {
  addChosenFolder,
  entryProblem,
  getUserRules,
  setRuleList,
  withRule,
  type RuleList,
  type UserRules,
} from '../services/userRules';

const log = createLogger('Settings');

interface ListText {
  list: RuleList;
  label: string;
  description: string;
  placeholder: string;
  isFolder: boolean;
  /** The folder dialog's title, for the lists of folders. */
  dialogTitle?: string;
}

const LISTS: readonly ListText[] = [
  {
    list: 'excluded_folders',
    label: 'Excluded Folders',
    description: 'Never scanned and never cleaned, with everything inside them',
    placeholder: '/home/you/Projects/archive',
    isFolder: true,
    dialogTitle: 'Choose a Folder to Exclude',
  },
  {
    list: 'excluded_patterns',
    label: 'Excluded Patterns',
    description: 'Names never listed and never cleaned, e.g. *.iso, .venv, Steam',
    placeholder: '*.iso',
    isFolder: false,
  },
  {
    list: 'reference_folders',
    label: 'Reference Folders',
    description: 'Duplicates inside these are always kept: only copies elsewhere are offered for deletion',
    placeholder: '/home/you/Pictures',
    isFolder: true,
    dialogTitle: 'Choose a Reference Folder',
  },
];

function RuleEditor({
  text,
  values,
  onSave,
  onRules,
}: {
  text: ListText;
  values: string[];
  onSave: (values: string[]) => Promise<void>;
  /** Rules saved by the folder dialog's choice. */
  onRules: (rules: UserRules) => void;
}) {
  const [draft, setDraft] = useState('');
  const [problem, setProblem] = useState<string | null>(null);
  const save = (next: string[]) =>
    onSave(next)
      .then(() => {
        setDraft('');
        setProblem(null);
      })
      .catch((error: unknown) => setProblem(errorText(error)));
  const add = () => {
    const local = entryProblem(draft, text.isFolder);
    if (local) {
      setProblem(local);
      return;
    }
    void save(withRule(values, draft, text.isFolder));
  };
  const dialogTitle = text.dialogTitle;
  const choose = () => {
    if (!dialogTitle) return;
    addChosenFolder(text.list, values, dialogTitle)
      .then((rules) => {
        if (!rules) return; // cancelled: nothing changes
        setProblem(null);
        onRules(rules);
      })
      .catch((error: unknown) => setProblem(errorText(error)));
  };
  return (
    <div className="settings-row settings-rules">
      <div className="settings-row-text">
        <div className="settings-row-label">{text.label}</div>
        <div className="settings-row-description">{text.description}</div>
        <ul className="settings-rule-list" aria-label={text.label}>
          {values.length === 0 && <li className="settings-rule-none">None</li>}
          {values.map((value) => (
            <li key={value} className="settings-rule">
              <span className="mono" title={value}>
                {value}
              </span>
              <button
                type="button"
                className="btn btn-ghost btn-small"
                aria-label={`Remove ${value}`}
                onClick={() => void save(values.filter((other) => other !== value))}
              >
                <X size={14} aria-hidden="true" />
              </button>
            </li>
          ))}
        </ul>
        {problem && (
          <div className="settings-rule-problem" role="alert">
            {problem}
          </div>
        )}
      </div>
      {dialogTitle && canChooseFolders() ? (
        <div className="settings-row-control settings-rule-add">
          <button type="button" className="btn btn-small" onClick={choose}>
            Choose Folder…
          </button>
        </div>
      ) : (
        <form
          className="settings-row-control settings-rule-add"
          onSubmit={(event) => {
            event.preventDefault();
            add();
          }}
        >
          <input
            className="settings-text"
            type="text"
            value={draft}
            placeholder={text.placeholder}
            aria-label={`Add to ${text.label}`}
            onChange={(event) => setDraft(event.target.value)}
          />
          <button type="submit" className="btn btn-small">
            Add
          </button>
        </form>
      )}
    </div>
  );
}

export function LeaveAloneRules() {
  const [rules, setRules] = useState<UserRules | null>(null);
  useEffect(() => {
    getUserRules()
      .then(setRules)
      .catch((error: unknown) => log.warn(`Failed to load the rules: ${errorText(error)}`));
  }, []);
  if (!rules) return <div className="settings-row-description">Loading...</div>;
  return (
    <>
      {rules.problem && (
        <div className="settings-rule-problem" role="alert">
          {rules.problem}
        </div>
      )}
      {LISTS.map((text) => (
        <RuleEditor
          key={text.list}
          text={text}
          values={rules[text.list]}
          onSave={async (values) => setRules(await setRuleList(text.list, values))}
          onRules={setRules}
        />
      ))}
    </>
  );
}
