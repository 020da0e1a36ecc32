/** The application mark: a rounded orange tile with the letter P. */
export function Logo({ size = 64 }: { size?: number }) {
  return (
    <svg className="ui-logo" width={size} height={size} viewBox="0 0 64 64" role="img" aria-label="Pelmora">
      <defs>
        <linearGradient id="pelmora-logo-fill" x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" stopColor="#ff6b35" />
          <stop offset="1" stopColor="#ff8f66" />
        </linearGradient>
      </defs>
      <rect width="64" height="64" rx="16" fill="url(#pelmora-logo-fill)" />
      <path
        d="M22 46V18h13a10 10 0 0 1 0 20h-7"
        fill="none"
        stroke="#fff"
        strokeWidth="6"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}
