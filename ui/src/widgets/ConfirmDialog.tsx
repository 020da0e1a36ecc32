import { TriangleExclamationPoint } from 'lucide-react';
import { useEffect, type ReactNode } from 'react';

export interface ConfirmDialogProps {
  title: string;
  children: ReactNode;
  cancelLabel: string;
  confirmLabel: string;
  onCancel: () => void;
  onConfirm: () => void;
}

/**
 * A modal question; a click outside it or Escape cancels. The safe answer
 * holds the focus, so a reflexive Enter never confirms a warning.
 */
export function ConfirmDialog({ title, children, cancelLabel, confirmLabel, onCancel, onConfirm }: ConfirmDialogProps) {
  useEffect(() => {
    const escape = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onCancel();
    };
    document.addEventListener('keydown', escape);
    return () => document.removeEventListener('keydown', escape);
  }, [onCancel]);
  return (
    <div className="ui-overlay" onClick={onCancel}>
      <div
        className="ui-dialog"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="ui-dialog-title"
        onClick={(event) => event.stopPropagation()}
      >
        <div className="ui-dialog-icon">
          <TriangleExclamationPoint size={28} aria-hidden="true" />
        </div>
        <h2 id="ui-dialog-title">{title}</h2>
        <div className="ui-dialog-text">{children}</div>
        <div className="ui-dialog-buttons">
          <button type="button" className="btn" autoFocus onClick={onCancel}>
            {cancelLabel}
          </button>
          <button type="button" className="btn btn-warning" onClick={onConfirm}>
            {confirmLabel}
          </button>
        </div>
      </div>
    </div>
  );
}
