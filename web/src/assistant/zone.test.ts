import { describe, expect, it } from "vitest";
import { daysInMonth, isoMs, localDateTime, nowLine, readableDateTime, zoneOffset, zoneParts, zonedInstant } from "./zone";

const NY = "America/New_York";
const LONDON = "Europe/London";

describe("wall clock in a zone", () => {
  it.each([
    ["afternoon", "2026-10-29T19:05:00.000Z", "Thu, Oct 29, 3:05 PM", "2026-10-29T15:05"],
    ["five past midnight", "2026-10-30T04:05:00.000Z", "Fri, Oct 30, 12:05 AM", "2026-10-30T00:05"],
    ["noon", "2026-10-30T16:00:00.000Z", "Fri, Oct 30, 12:00 PM", "2026-10-30T12:00"],
    ["a winter morning", "2026-01-05T14:09:59.999Z", "Mon, Jan 5, 9:09 AM", "2026-01-05T09:09"],
  ])("in New York, %s", (_, instant, readable, local) => {
    expect(readableDateTime(instant, NY)).toBe(readable);
    expect(localDateTime(instant, NY)).toBe(local);
  });

  it("never reads midnight as hour 24", () => {
    expect(zoneParts("2026-06-01T04:00:30.000Z", NY)).toEqual({ year: 2026, month: 6, day: 1, hour: 0, minute: 0, second: 30 });
  });

  it("gives the zone's offset, summer and winter", () => {
    expect(zoneOffset("2026-07-01T12:00:00.500Z", NY)).toBe(-4 * 3_600_000);
    expect(zoneOffset("2026-01-01T12:00:00Z", NY)).toBe(-5 * 3_600_000);
    expect(zoneOffset("2026-07-01T12:00:00Z", "Asia/Kolkata")).toBe(5.5 * 3_600_000);
  });

  it.each([
    ["09:00 on New York's spring change", 2026, 3, 8, 9, 0, NY, "2026-03-08T13:00:00.000Z"],
    ["09:00 on New York's autumn change", 2026, 11, 1, 9, 0, NY, "2026-11-01T14:00:00.000Z"],
    ["09:00 on London's spring change", 2026, 3, 29, 9, 0, LONDON, "2026-03-29T08:00:00.000Z"],
    ["09:00 on London's autumn change", 2026, 10, 25, 9, 0, LONDON, "2026-10-25T09:00:00.000Z"],
    ["an ordinary day", 2026, 10, 28, 15, 0, NY, "2026-10-28T19:00:00.000Z"],
  ])("finds %s", (_, y, mo, d, h, mi, tz, iso) => {
    expect(zonedInstant(y, mo, d, h, mi, tz).toISOString()).toBe(iso);
  });

  it("writes the now line with the zone's name", () => {
    expect(nowLine({ now: "2026-10-29T19:05:00.000Z", tz: NY })).toBe("Thu, Oct 29, 3:05 PM (America/New_York)");
  });

  it.each([
    ["New York", NY, "2026-03-08T00:00:00Z"],
    ["New York", NY, "2026-11-01T00:00:00Z"],
    ["London", LONDON, "2026-03-29T00:00:00Z"],
    ["Lord Howe (half-hour summer time)", "Australia/Lord_Howe", "2026-04-04T12:00:00Z"],
    ["Kathmandu", "Asia/Kathmandu", "2026-01-01T00:00:00Z"],
  ])("agrees with the platform's formatter minute by minute across a change in %s", (_, tz, from) => {
    const f = new Intl.DateTimeFormat("en-US", {
      timeZone: tz, year: "numeric", month: "numeric", day: "numeric", hour: "numeric", minute: "numeric", second: "numeric", hourCycle: "h23",
    });
    const start = Date.parse(from);
    for (let t = start; t < start + 2 * 86_400_000; t += 7 * 60_000 + 13_000) {
      const p = Object.fromEntries(f.formatToParts(t).filter((x) => x.type !== "literal").map((x) => [x.type, Number(x.value)]));
      expect(zoneParts(t, tz)).toEqual({ year: p.year, month: p.month, day: p.day, hour: p.hour % 24, minute: p.minute, second: p.second });
    }
  });

  it("reads an unknown zone as UTC rather than failing", () => {
    expect(localDateTime("2026-10-29T19:05:00.000Z", "Nowhere/Special")).toBe("2026-10-29T19:05");
  });
});

describe("reading stored times", () => {
  it("reads the stored form by hand exactly as the platform does, and anything else through the platform", () => {
    for (let t = Date.UTC(1969, 11, 25); t < Date.UTC(2101, 0, 1); t += 86_400_000 * 13 + 3_600_000 * 7 + 61_001) {
      const text = new Date(t).toISOString();
      expect(isoMs(text)).toBe(t);
    }
    for (const text of ["2024-02-29T23:59:59.999Z", "2000-02-29T00:00:00.000Z", "2026-10-29T19:05:00Z", "2026-10-29T19:05:00.000+01:00"]) {
      expect(isoMs(text)).toBe(Date.parse(text));
    }
    expect(isoMs("nonsense")).toBeNaN();
  });

  it("knows month lengths, leap years included", () => {
    expect([2024, 2026, 2000, 1900].map((y) => daysInMonth(y, 2))).toEqual([29, 28, 29, 28]);
    expect(daysInMonth(2026, 4)).toBe(30);
    expect(daysInMonth(2026, 12)).toBe(31);
  });
});
