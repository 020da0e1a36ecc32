import { TriangleExclamationPoint } from 'lucide-react';
import { formatSize } from '../services/sizes';
import type { DeleteResult } from '../types/records';
import { countOf, failureLines } from '../review/text';

export function ErrorBanner({ error }: { error: string | null }) {
  if (!error) return null;
  return (
    <div className="ui-banner ui-banner-error" role="alert">
      <TriangleExclamationPoint size={18} aria-hidden="true" />
      <span>{error}</span>
    </div>
  );
}

export interface CleanupBannerTexts {
  deleted: (result: DeleteResult) => string;
  failed: (count: number) => string;
  /** Whether the failures can be unfolded. */
  details: boolean;
}

export const JUNK_BANNER: CleanupBannerTexts = {
  deleted: (result) => `Cleaned up ${formatSize(result.deleted_size)} (${countOf(result.deleted_count, 'item')})`,
  failed: (count) => `${countOf(count, 'item')} couldn't be deleted (protected or in use)`,
  details: true,
};

export const FILES_BANNER: CleanupBannerTexts = {
  deleted: (result) =>
    result.trashed && result.trashed.length > 0
      ? `Moved ${formatSize(result.deleted_size)} to the Trash (${countOf(result.deleted_count, 'file')})`
      : `Deleted ${formatSize(result.deleted_size)} (${countOf(result.deleted_count, 'file')})`,
  failed: (count) => `${countOf(count, 'file')} couldn't be deleted`,
  details: false,
};

/** What the cleanup did to this screen's section, shown on the screen opened after it. */
export function CleanupBanner({ result, texts }: { result: DeleteResult | null; texts: CleanupBannerTexts }) {
  if (!result) return null;
  return (
    <>
      {result.deleted_count > 0 && (
        <div className="ui-banner ui-banner-success" role="status">
          <span aria-hidden="true">✅</span>
          <span>{texts.deleted(result)}</span>
        </div>
      )}
      {result.failed.length > 0 && (
        <div className="ui-banner ui-banner-warning" role="alert">
          <TriangleExclamationPoint size={18} aria-hidden="true" />
          <div className="ui-banner-body">
            <span>{texts.failed(result.failed.length)}</span>
            {texts.details && (
              <details className="ui-banner-details">
                <summary>Show details</summary>
                <ul>
                  {failureLines(result.failed).map((line, index) => (
                    <li key={index}>{line}</li>
                  ))}
                </ul>
              </details>
            )}
          </div>
        </div>
      )}
    </>
  );
}

/** Folders the screen's scans could not read: what is shown may not be the whole. */
export function UnreadableNotice({ notice }: { notice: string | null }) {
  if (!notice) return null;
  return (
    <div className="ui-banner ui-banner-warning" role="status">
      <TriangleExclamationPoint size={18} aria-hidden="true" />
      <span>{notice}</span>
    </div>
  );
}
