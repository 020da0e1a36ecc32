// The licence agreement and the privacy policy shown on the agreement screen.

export interface LegalDocument {
  title: string;
  /** Paragraphs; one starting with a number and a dot reads as a heading. */
  paragraphs: string[];
}

export const LEGAL_HEADER = 'Version 1.0 | Last updated: January 2026';

export const LICENSE_AGREEMENT: LegalDocument = {
  title: 'License Agreement',
  paragraphs: [
    LEGAL_HEADER,
    'This agreement is between you and the makers of Pelmora. By choosing "Get Started" you accept it. If you do not accept it, do not use Pelmora.',
    '1. Licence',
    'You may install and use Pelmora on computers that you own or control, for your own purposes. You may not sell the software, remove its notices, or pass it off as your own work.',
    '2. What Pelmora does to your files',
    'Pelmora scans your home folder and the volumes you choose, and lists junk files, duplicate copies and large files. It removes only what you select and confirm with "Clean". Duplicate copies and large files are moved to the Trash by default, from where Pelmora\'s Undo or your file manager can restore them; with "Delete permanently" chosen under Settings, Cleaning, Deleted Files, they are removed for good instead. Junk is always removed permanently and cannot be restored, and emptying the Trash category empties your Trash for good. Docker items are removed with Docker\'s own prune commands, which can remove more than one image or container at a time.',
    'Pelmora refuses to remove system folders and home folders themselves, but it cannot know which of your own files matter to you. Check what you select, and keep backups of anything important before you clean.',
    '3. Your responsibility',
    'You decide what is removed. You are responsible for the files you select and for having the right to remove them.',
    '4. No warranty',
    'Pelmora is provided "as is", without warranty of any kind, express or implied, including fitness for a particular purpose. We do not promise that it is free of errors or that it will free any particular amount of space.',
    '5. Limitation of liability',
    'To the extent the law allows, the makers of Pelmora are not liable for lost data, lost profits or any indirect or consequential damage arising from its use, even if advised of the possibility.',
    '6. Usage data',
    'Pelmora sends anonymous usage data only if you agree to it; see the Privacy Policy. You can change your choice at any time in Settings.',
    '7. Updates and end of this agreement',
    'We may publish new versions of Pelmora and of this agreement; a new version applies once you accept it. This agreement ends when you stop using Pelmora and delete it.',
  ],
};

export const PRIVACY_POLICY: LegalDocument = {
  title: 'Privacy Policy',
  paragraphs: [
    LEGAL_HEADER,
    'Pelmora works on your computer. Scans, previews and cleanups run locally; your files, their names, paths and contents are never uploaded anywhere.',
    '1. Anonymous usage data (only if you opt in)',
    'If you tick "Help improve Pelmora by sharing anonymous usage data", Pelmora sends a small set of named events to our product-analytics service. Nothing is sent if you leave it unticked, and nothing is sent by builds that were made without an analytics key.',
    'The events are: app_opened (with the Pelmora version), permission_screen_viewed, permission_granted, permission_denied, eula_screen_viewed, eula_accepted, scan_started (with the kind of scan), scan_completed (with the kind of scan, its duration, the number of items found and the recoverable space in bytes), cleanup_completed (with the number of items removed, the space recovered in bytes and the number of failures), settings_opened and theme_changed (with the theme chosen).',
    'Each event carries an identifier made for Pelmora from your machine\'s identity by a one-way function. It tells one installation from another; it is not your machine\'s own identifier and cannot be turned back into it. The analytics service also receives what any web request carries, such as the time and your network address.',
    '2. What is never collected',
    'Paths, file names, folder names, file contents, volume names, your user name and anything you type are never sent. Pelmora does not record your screen or your clicks.',
    '3. The diagnostic log',
    'Pelmora keeps a daily diagnostic log in .local/state/pelmora/logs inside your home folder (or in $XDG_STATE_HOME/pelmora/logs when that is set). It stays on your computer; paths of removed items appear there only as short hashes unless you switch on debug logging. You can open, keep or delete it yourself.',
    '4. Your choices',
    'You can stop sharing at any time with the analytics switch under Settings, Privacy. From then on Pelmora sends no further events.',
    '5. Changes',
    'If this policy changes, the new version will carry a new date and will be shown to you before it applies.',
  ],
};
