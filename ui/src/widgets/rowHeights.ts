// The measured heights of a windowed list's rows. Rows not measured yet are
// placed with the height most measured rows have, not the first one seen:
// the first rows are often measured before the web font is in, and a
// "typical" height fixed then made every later row a deviation, so each row
// scrolled into view meant working out the offsets of all rows again (4 ms
// and an 800 kB array a frame at 100,000 rows).

/** Heights closer than this are the same height. */
const SAME = 0.5;

export class RowHeights {
  private readonly byRow = new Map<number, number>();
  private readonly rowsWith = new Map<number, number>();
  private usual: number | null;

  /** `guess`: the typical height until a row is measured (a previous list's). */
  constructor(guess: number | null = null) {
    this.usual = guess;
  }

  /** The height of rows not measured yet; null before any measurement or guess. */
  get typical(): number | null {
    return this.usual;
  }

  /** Every measured row's height. */
  get measured(): ReadonlyMap<number, number> {
    return this.byRow;
  }

  /**
   * Notes that `row` measured `height`. Answers whether the offsets worked
   * out before are wrong now: this row, or the rows not measured yet, have
   * another height than they were placed with.
   */
  record(row: number, height: number): boolean {
    const before = this.byRow.get(row);
    if (before !== undefined && Math.abs(before - height) <= SAME) return false;
    const assumed = before ?? this.usual;
    const usualBefore = this.usual;
    if (before !== undefined) this.count(before, -1);
    this.byRow.set(row, height);
    this.count(height, 1);
    // Rows come into view by the dozen each frame: only a row leaving the
    // usual height asks for a look at all heights.
    let usual: number;
    if (before !== undefined && before === usualBefore) usual = this.mostCommon() ?? height;
    else if (usualBefore === null || this.rowsOf(height) > this.rowsOf(usualBefore)) usual = height;
    else usual = usualBefore;
    this.usual = usual;
    const moved = assumed === null || Math.abs(assumed - height) > SAME;
    return moved || usualBefore === null || Math.abs(usualBefore - usual) > SAME;
  }

  private rowsOf(height: number): number {
    return this.rowsWith.get(height) ?? 0;
  }

  private count(height: number, by: number) {
    const rows = this.rowsOf(height) + by;
    if (rows > 0) this.rowsWith.set(height, rows);
    else this.rowsWith.delete(height);
  }

  /** The height most rows have; on a tie the current one stays. */
  private mostCommon(): number | null {
    let best = this.usual;
    let most = best === null ? 0 : this.rowsOf(best);
    this.rowsWith.forEach((rows, height) => {
      if (rows > most) {
        best = height;
        most = rows;
      }
    });
    return best;
  }
}
