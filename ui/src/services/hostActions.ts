// Labels of the buttons that act on the computer running Pelmora (reveal a
// file, open the log folder). In browser mode the page may be on another
// computer, so they say where the window will appear.
export interface HostActionLabel {
  text: string;
  title: string;
}

export function hostActionLabel(text: string, what: string, browserMode: boolean): HostActionLabel {
  if (!browserMode) return { text, title: what };
  return { text: `${text} on host`, title: `${what} on the computer running Pelmora` };
}
