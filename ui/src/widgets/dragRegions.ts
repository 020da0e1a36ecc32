// Window dragging. The desktop window has no title of its own above the page,
// so a press on the top strip or on any element marked as a drag region asks
// the shell to start moving the window. Controls inside stay clickable.
import { startDragging } from '../bridge';

export const DRAG_REGION_ATTRIBUTE = 'data-pelmora-drag-region';
export const DRAG_STRIP_HEIGHT = 40;

const INTERACTIVE = 'button, a, input, select, textarea, label, summary, [role="button"], [contenteditable="true"], [data-no-drag]';

/** Minimal element surface used here, so the rule can be checked without a browser. */
export interface ElementLike {
  closest(selector: string): unknown;
}

export function startsWindowDrag(target: ElementLike | null, clientY: number, button: number): boolean {
  if (button !== 0 || !target) return false;
  if (target.closest(INTERACTIVE)) return false;
  return clientY < DRAG_STRIP_HEIGHT || Boolean(target.closest(`[${DRAG_REGION_ATTRIBUTE}]`));
}

/** Installs the document-wide handler; returns the function that removes it. */
export function installDragRegions(doc: Document = document): () => void {
  const onMouseDown = (event: MouseEvent) => {
    const target = event.target instanceof Element ? event.target : null;
    if (!startsWindowDrag(target, event.clientY, event.button)) return;
    startDragging().catch(() => {
      // Moving the window is a convenience; the platform may not allow it.
    });
  };
  doc.addEventListener('mousedown', onMouseDown);
  return () => doc.removeEventListener('mousedown', onMouseDown);
}
