// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { DENSITY_KEY, densityModeOf, readDensityMode, resolveDensity, toggledMode, writeDensityMode, type Density } from "./resolve-density";

describe("resolveDensity in auto", () => {
  it.each<[number, Density, Density]>([
    [559, "comfortable", "compact"],
    [559, "compact", "compact"],
    [560, "comfortable", "comfortable"],
    [560, "compact", "compact"],
    [570, "comfortable", "comfortable"],
    [570, "compact", "compact"],
    [580, "comfortable", "comfortable"],
    [580, "compact", "compact"],
    [581, "comfortable", "comfortable"],
    [581, "compact", "comfortable"],
  ])("%i px after %s gives %s", (height, previous, expected) => {
    expect(resolveDensity("auto", height, previous)).toBe(expected);
  });

  it("starts comfortable inside the band", () => {
    expect(resolveDensity("auto", 570)).toBe("comfortable");
  });
});

describe("resolveDensity with a chosen mode", () => {
  it.each<[Density, number, Density]>([
    ["compact", 900, "comfortable"],
    ["compact", 300, "comfortable"],
    ["comfortable", 300, "compact"],
    ["comfortable", 900, "compact"],
  ])("%s at %i px whatever came before", (mode, height, previous) => {
    expect(resolveDensity(mode, height, previous)).toBe(mode);
  });
});

describe("the stored mode", () => {
  afterEach(() => localStorage.clear());

  it.each([
    ["compact", "compact"],
    ["comfortable", "comfortable"],
    ["auto", "auto"],
    ["tiny", "auto"],
    [null, "auto"],
  ])("%s reads as %s", (value, expected) => expect(densityModeOf(value)).toBe(expected));

  it("auto removes the key, the others write it", () => {
    writeDensityMode("compact");
    expect(localStorage.getItem(DENSITY_KEY)).toBe("compact");
    expect(readDensityMode()).toBe("compact");
    writeDensityMode("auto");
    expect(localStorage.getItem(DENSITY_KEY)).toBeNull();
  });

  it.each([
    ["compact", "comfortable"],
    ["comfortable", "compact"],
    ["auto", "compact"],
  ] as const)("toggling %s gives %s", (mode, expected) => expect(toggledMode(mode)).toBe(expected));
});
