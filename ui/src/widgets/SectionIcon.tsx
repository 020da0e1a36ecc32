import { FileExclamationPoint, Files, Trash, type LucideProps } from 'lucide-react';
import type { SectionName } from '../navigation/state';

const ICONS = { junk: Trash, duplicates: Files, 'large-files': FileExclamationPoint } as const;

export function SectionIcon({ section, ...props }: { section: SectionName } & LucideProps) {
  const Icon = ICONS[section];
  return <Icon aria-hidden="true" {...props} />;
}
