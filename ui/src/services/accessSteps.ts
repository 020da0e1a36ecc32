// What the permission screen tells a Linux user to do about a folder that
// cannot be read.

/** Quotes a path for a POSIX shell, so a name with spaces or quotes pastes as one word. */
export function shellQuoted(path: string): string {
  return `'${path.replaceAll("'", `'\\''`)}'`;
}

/** A piece of a step: prose, or a command to type (shown in the monospace font). */
export interface StepPart {
  text: string;
  command?: boolean;
}

const prose = (text: string): StepPart => ({ text });
const command = (text: string): StepPart => ({ text, command: true });

// Linux has no settings pane for this: the folder's own permissions decide.
export function accessStepParts(folder: string | null): StepPart[][] {
  const target = folder ? shellQuoted(folder) : 'the folder';
  return [
    folder
      ? [prose('See who owns it and what it allows: '), command(`ls -ld ${target}`)]
      : [prose('Find the folder that is not yours to read: '), command('ls -l ~'), prose(' shows owners and permissions')],
    [
      prose('Give your account read access: '),
      command(`chmod u+rx ${target}`),
      prose(', or '),
      command(`sudo chown "$USER" ${target}`),
      prose(' if another account owns it'),
    ],
    [prose('Come back and check again')],
  ];
}

export function accessSteps(folder: string | null): string[] {
  return accessStepParts(folder).map((parts) => parts.map((part) => part.text).join(''));
}
