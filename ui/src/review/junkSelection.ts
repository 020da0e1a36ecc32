// Junk selection: whole categories and single items, the state a category's
// check box shows, and the safe categories chosen for the user up front.
import type { SmartScanState } from '../navigation/state';
import type { JunkCategory, JunkItem, JunkScanResult } from '../types/records';

export type JunkSelection = Pick<SmartScanState, 'selectedJunkCategories' | 'selectedJunkItems'>;
export type CategorySelection = 'full' | 'partial' | 'none';

function itemPaths(category: JunkCategory): string[] {
  return category.items.map((item) => item.path);
}

export function categorySelection(category: JunkCategory, selection: JunkSelection): CategorySelection {
  if (selection.selectedJunkCategories.includes(category.id)) return 'full';
  const chosen = new Set(selection.selectedJunkItems);
  const picked = category.items.filter((item) => chosen.has(item.path)).length;
  if (category.items.length > 0 && picked === category.items.length) return 'full';
  return picked > 0 ? 'partial' : 'none';
}

export function isItemSelected(category: JunkCategory, item: JunkItem, selection: JunkSelection): boolean {
  return selection.selectedJunkCategories.includes(category.id) || selection.selectedJunkItems.includes(item.path);
}

/** Selecting an unsafe category from nothing asks the user first. */
export function needsConfirmation(category: JunkCategory, selection: JunkSelection): boolean {
  return !category.safe_to_delete && categorySelection(category, selection) === 'none';
}

/**
 * A full category (by id or by every item) is cleared entirely; otherwise it
 * becomes selected as a whole, which replaces any single items of it.
 */
export function toggleCategory(category: JunkCategory, selection: JunkSelection): JunkSelection {
  const own = new Set(itemPaths(category));
  const items = selection.selectedJunkItems.filter((path) => !own.has(path));
  const others = selection.selectedJunkCategories.filter((id) => id !== category.id);
  if (categorySelection(category, selection) === 'full') {
    return { selectedJunkCategories: others, selectedJunkItems: items };
  }
  // An empty category has nothing to select; one selected before still clears.
  if (category.items.length === 0) return { selectedJunkCategories: others, selectedJunkItems: items };
  return { selectedJunkCategories: [...others, category.id], selectedJunkItems: items };
}

/**
 * One item of a whole-selected category turns the category into the list of
 * its other items, so exactly the clicked item drops out.
 */
export function toggleItem(category: JunkCategory, path: string, selection: JunkSelection): JunkSelection {
  if (selection.selectedJunkCategories.includes(category.id)) {
    const items = new Set(selection.selectedJunkItems);
    for (const other of itemPaths(category)) items.add(other);
    items.delete(path);
    return {
      selectedJunkCategories: selection.selectedJunkCategories.filter((id) => id !== category.id),
      selectedJunkItems: [...items],
    };
  }
  const items = selection.selectedJunkItems.includes(path)
    ? selection.selectedJunkItems.filter((other) => other !== path)
    : [...selection.selectedJunkItems, path];
  return { selectedJunkCategories: selection.selectedJunkCategories, selectedJunkItems: items };
}

/** Safe categories that hold something start selected; nothing else does. */
export function preselectSafeJunk(result: JunkScanResult): JunkSelection {
  const safe = result.categories.filter((category) => category.safe_to_delete && category.items.length > 0 && category.size > 0);
  return {
    selectedJunkCategories: safe.map((category) => category.id),
    selectedJunkItems: safe.flatMap(itemPaths),
  };
}

/**
 * Every selected item once: all items of whole-selected categories, then the
 * single items, in result order.
 */
export function selectedJunkItems(result: JunkScanResult | null, selection: JunkSelection): JunkItem[] {
  if (!result) return [];
  const wholes = new Set(selection.selectedJunkCategories);
  const singles = new Set(selection.selectedJunkItems);
  const seen = new Set<string>();
  const union: JunkItem[] = [];
  for (const category of result.categories) {
    for (const item of category.items) {
      if (seen.has(item.path) || !(wholes.has(category.id) || singles.has(item.path))) continue;
      seen.add(item.path);
      union.push(item);
    }
  }
  return union;
}

/**
 * A change of some items of a category: a category selected as a whole is
 * first turned into its items, so the change can take part of it.
 */
export function changeItems(
  category: JunkCategory,
  selection: JunkSelection,
  change: (items: string[]) => string[],
): JunkSelection {
  const whole = selection.selectedJunkCategories.includes(category.id);
  const items = whole ? [...new Set([...selection.selectedJunkItems, ...itemPaths(category)])] : selection.selectedJunkItems;
  return {
    selectedJunkCategories: whole
      ? selection.selectedJunkCategories.filter((id) => id !== category.id)
      : selection.selectedJunkCategories,
    selectedJunkItems: change(items),
  };
}
