import { clsx } from "clsx";
import type { ComponentProps } from "react";
import { brandTileUrl } from "../kit/brand";

export function BrandTile({ className, ...props }: ComponentProps<"img">) {
  return <img data-slot="brand-tile" src={brandTileUrl} alt="" className={clsx("brand-tile", className)} {...props} />;
}

/** The product name set as a mark, 11 px high. */
export function Wordmark({ className, ...props }: ComponentProps<"span">) {
  return (
    <span data-slot="wordmark" role="img" aria-label="Quorbel" className={clsx("wordmark", className)} {...props}>
      <span aria-hidden="true">QUORBEL</span>
    </span>
  );
}
