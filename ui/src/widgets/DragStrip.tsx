import { DRAG_REGION_ATTRIBUTE } from './dragRegions';

/** The invisible strip across the top of the window by which it can be moved. */
export function DragStrip() {
  return <div className="drag-strip" {...{ [DRAG_REGION_ATTRIBUTE]: '' }} aria-hidden="true" />;
}
