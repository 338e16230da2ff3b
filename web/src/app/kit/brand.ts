// The brand tile, also the pages' icon; the bundler gives it its served address.
import tile from "../../../assets/brand-tile.png";

export const brandTileUrl: string = tile;
