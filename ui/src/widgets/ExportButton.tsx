import { ChevronDown, Download } from 'lucide-react';
import { EXPORT_MIME, exportFileName, exportText, type ExportFormat, type ExportList } from '../services/exportList';
import { createLogger } from '../services/logger';
import './exportButton.css';
import { useMenu } from './useMenu';

const log = createLogger('Export');

const FORMATS: ReadonlyArray<{ format: ExportFormat; label: string }> = [
  { format: 'csv', label: 'CSV' },
  { format: 'json', label: 'JSON' },
];

// The page saves through an ordinary download in both modes: a browser asks
// or saves where it is told to, and the desktop window turns every download
// into its save dialog. The address lives on a while, since the window reads
// the file after the click has returned.
const KEEP_ADDRESS_MS = 60_000;

function save(list: ExportList, format: ExportFormat): void {
  const name = exportFileName(list, format, new Date());
  const url = URL.createObjectURL(new Blob([exportText(list, format)], { type: EXPORT_MIME[format] }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.style.display = 'none';
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), KEEP_ADDRESS_MS);
  log.info(`Exported ${list.rows.length} entries as ${name}`);
}

/**
 * "Export" with a menu of CSV and JSON. `list` is asked for only when a
 * format is chosen, so a long list costs nothing until it is exported.
 */
export function ExportButton({ list, what }: { list: () => ExportList; what: string }) {
  const { open, setOpen, root, trigger, itemRef, onMenuKey, onTriggerKey, closeMenu } = useMenu(FORMATS.length);

  return (
    <div className="ui-export" ref={root} onClick={(event) => event.stopPropagation()}>
      <button
        ref={trigger}
        type="button"
        className="btn btn-small ui-export-button"
        aria-haspopup="menu"
        aria-expanded={open}
        aria-label={`Export ${what}`}
        // The tooltip would cover the open menu.
        title={open ? undefined : `Export ${what} as CSV or JSON`}
        onClick={() => setOpen((shown) => !shown)}
        onKeyDown={onTriggerKey}
      >
        <Download size={14} aria-hidden="true" />
        Export
        <ChevronDown size={14} aria-hidden="true" />
      </button>
      {open && (
        <div className="ui-menu" role="menu" aria-label={`Export ${what} as`} onKeyDown={onMenuKey}>
          {FORMATS.map(({ format, label }, index) => (
            <button
              key={format}
              ref={itemRef(index)}
              type="button"
              role="menuitem"
              className="ui-menu-item"
              onClick={() => {
                save(list(), format);
                closeMenu();
              }}
            >
              {label}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
