import { describe, expect, it } from 'vitest';
import { category, junkItem } from './fixtures';
import {
  categorySelection,
  needsConfirmation,
  preselectSafeJunk,
  selectedJunkItems,
  toggleCategory,
  toggleItem,
  type JunkSelection,
} from './junkSelection';

const caches = category('user_cache', [junkItem('/h/.cache/a', 10, 3), junkItem('/h/.cache/b', 20, 4), junkItem('/h/.cache/c', 30, 5)]);
const mail = category('mail_attachments', [junkItem('/h/Mail/x.pdf', 7)], false);
const none: JunkSelection = { selectedJunkCategories: [], selectedJunkItems: [] };

describe('junk selection', () => {
  it('preselects only safe categories that hold something', () => {
    const emptySafe = { ...category('trash', [junkItem('/h/.Trash/z', 0)]), size: 0 };
    const noItems = category('language_files', []);
    const result = { categories: [caches, mail, emptySafe, noItems], total_size: 67, total_files: 13 };
    expect(preselectSafeJunk(result)).toEqual({
      selectedJunkCategories: ['user_cache'],
      selectedJunkItems: ['/h/.cache/a', '/h/.cache/b', '/h/.cache/c'],
    });
    // The only safe category is empty: nothing is chosen.
    expect(preselectSafeJunk({ categories: [mail, emptySafe], total_size: 7, total_files: 1 })).toEqual(none);
  });

  it('deselecting one item of a whole category leaves it partial with the others selected', () => {
    const whole = preselectSafeJunk({ categories: [caches], total_size: 60, total_files: 12 });
    expect(categorySelection(caches, whole)).toBe('full');
    const after = toggleItem(caches, '/h/.cache/b', whole);
    expect(after.selectedJunkCategories).toEqual([]);
    expect([...after.selectedJunkItems].sort()).toEqual(['/h/.cache/a', '/h/.cache/c']);
    expect(categorySelection(caches, after)).toBe('partial');
    // Selecting it again by hand makes the category full without its id.
    const again = toggleItem(caches, '/h/.cache/b', after);
    expect(again.selectedJunkCategories).toEqual([]);
    expect(categorySelection(caches, again)).toBe('full');
  });

  it('toggles a category whole: partial and none select it, full clears it', () => {
    const partial = { selectedJunkCategories: [], selectedJunkItems: ['/h/.cache/a', '/other'] };
    const selected = toggleCategory(caches, partial);
    expect(selected).toEqual({ selectedJunkCategories: ['user_cache'], selectedJunkItems: ['/other'] });
    expect(toggleCategory(caches, selected)).toEqual({ selectedJunkCategories: [], selectedJunkItems: ['/other'] });
    // Full through every single item also counts as selected and clears.
    const byItems = { selectedJunkCategories: [], selectedJunkItems: ['/h/.cache/a', '/h/.cache/b', '/h/.cache/c'] };
    expect(toggleCategory(caches, byItems)).toEqual(none);
  });

  it('an empty category cannot be ticked; one ticked before still clears', () => {
    const empty = category('empty', []);
    expect(toggleCategory(empty, none)).toEqual(none);
    expect(toggleCategory(empty, { selectedJunkCategories: ['empty'], selectedJunkItems: [] })).toEqual(none);
  });

  it('asks before selecting an unsafe category only from nothing', () => {
    expect(needsConfirmation(mail, none)).toBe(true);
    const confirmed = toggleCategory(mail, none);
    expect(needsConfirmation(mail, confirmed)).toBe(false);
    expect(toggleCategory(mail, confirmed)).toEqual(none);
    expect(needsConfirmation(caches, none)).toBe(false);
  });

  it('an empty category is never full by its items', () => {
    expect(categorySelection(category('language_files', []), none)).toBe('none');
  });

  it('the selected union counts a path once', () => {
    const result = { categories: [caches, mail], total_size: 67, total_files: 13 };
    const selection = { selectedJunkCategories: ['user_cache'], selectedJunkItems: ['/h/.cache/a', '/h/Mail/x.pdf'] };
    expect(selectedJunkItems(result, selection).map((item) => item.path)).toEqual([
      '/h/.cache/a',
      '/h/.cache/b',
      '/h/.cache/c',
      '/h/Mail/x.pdf',
    ]);
  });
});
