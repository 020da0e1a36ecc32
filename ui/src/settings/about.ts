// The product's web site, linked from the settings screen's About section.
export const WEBSITE_URL = 'https://pelmora.app';
