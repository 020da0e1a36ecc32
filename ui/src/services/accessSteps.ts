// What the permission screen tells a Linux user to do about a folder that
// cannot be read.

/** Quotes a path for a POSIX shell, so a name with spaces or quotes pastes as one word. */
export function shellQuoted(path: string): string {
  return `'${path.replaceAll("'", `'\\''`)}'`;
}

// Linux has no settings pane for this: the folder's own permissions decide.
export function accessSteps(folder: string | null): string[] {
  const target = folder ? shellQuoted(folder) : 'the folder';
  return [
    folder
      ? `See who owns it and what it allows: ls -ld ${target}`
      : 'Find the folder that is not yours to read: ls -l ~ shows owners and permissions',
    `Give your account read access: chmod u+rx ${target}, or sudo chown "$USER" ${target} if another account owns it`,
    'Come back and check again',
  ];
}
