// The brand tile is also the pages' icon; the page shells link it by the same path.
export const brandTileUrl = "../assets/brand-tile.png";
