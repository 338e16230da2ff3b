// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { hasChromiumBrand, insertRefraction, REFRACTION_FILTER_ID } from "./refraction";

afterEach(() => {
  document.getElementById(REFRACTION_FILTER_ID)?.closest("svg")?.remove();
  document.documentElement.removeAttribute("data-velmo-refraction");
});

describe("hasChromiumBrand", () => {
  it.each([
    [undefined, false],
    [{ brands: [{ brand: "Not.A/Brand" }, { brand: "Chromium" }] }, true],
    [{ brands: [{ brand: "Google Chrome" }] }, false],
    [{}, false],
  ])("%j gives %s", (userAgentData, expected) => {
    expect(hasChromiumBrand({ userAgentData } as unknown as Navigator)).toBe(expected);
  });
});

describe("insertRefraction", () => {
  it("puts one hidden filter drawing first in the body and stamps the root", async () => {
    document.body.innerHTML = '<div id="root"></div>';
    insertRefraction();
    insertRefraction();
    const svg = document.body.firstElementChild!;
    expect(svg.tagName.toLowerCase()).toBe("svg");
    expect(svg.getAttribute("aria-hidden")).toBe("true");
    expect(document.querySelectorAll(`#${REFRACTION_FILTER_ID}`)).toHaveLength(1);
    const map = svg.querySelector("feDisplacementMap")!;
    expect(map.getAttribute("scale")).toBe("50.4");
    expect([map.getAttribute("xChannelSelector"), map.getAttribute("yChannelSelector")]).toEqual(["R", "G"]);
    expect(document.documentElement.getAttribute("data-velmo-refraction")).toBe("enabled");

    // the embedded map: 64 x 64 true-colour PNG
    const href = svg.querySelector("feImage")!.getAttribute("href")!;
    const png = Buffer.from(href.replace("data:image/png;base64,", ""), "base64");
    expect([png.readUInt32BE(16), png.readUInt32BE(20), png[24], png[25]]).toEqual([64, 64, 8, 2]);
  });
});
