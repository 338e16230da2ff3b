// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PROFILE_KEY, readProfile, useProfile } from "./profile";

const CHOICE = { provider: "openai", model: "gpt-5", models: ["gpt-5", "gpt-5-mini"] };

function stored(): unknown {
  const text = localStorage.getItem(PROFILE_KEY);
  return text === null ? null : JSON.parse(text);
}

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe("readProfile", () => {
  it.each<[string, string | null, object]>([
    ["nothing stored", null, { name: "", ai: null, onboarded: false }],
    ["only the onboarded flag", '{"onboarded": true}', { name: "", ai: null, onboarded: true }],
    ["text that isn't JSON", "{name:", { name: "", ai: null, onboarded: false }],
    ["JSON that isn't an object", "[1,2]", { name: "", ai: null, onboarded: false }],
    ["a whole profile", JSON.stringify({ name: "Ada", ai: CHOICE, onboarded: true }), { name: "Ada", ai: CHOICE, onboarded: true }],
    ["a provider not in the table", '{"name":"Ada","ai":{"provider":"foo","model":"m","models":[]}}', { name: "Ada", ai: null, onboarded: false }],
    ["a choice without a provider", '{"ai":{"model":"m","models":["m"]}}', { name: "", ai: null, onboarded: false }],
    ["a model that isn't text", '{"ai":{"provider":"gemini","model":3,"models":["m"]}}', { name: "", ai: null, onboarded: false }],
    ["models that aren't all text", '{"ai":{"provider":"gemini","model":"m","models":["m",2]}}', { name: "", ai: null, onboarded: false }],
    ["a name that is a number", '{"name":5,"onboarded":"yes"}', { name: "", ai: null, onboarded: false }],
  ])("reads %s", (_, text, profile) => {
    if (text !== null) localStorage.setItem(PROFILE_KEY, text);
    expect(readProfile()).toEqual(profile);
  });

  it("reads the defaults when storage can't be read", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    expect(readProfile()).toEqual({ name: "", ai: null, onboarded: false });
  });
});

describe("useProfile", () => {
  it("writes the profile back after the first render, replacing text that isn't JSON", () => {
    localStorage.setItem(PROFILE_KEY, "not json");
    renderHook(() => useProfile());
    expect(stored()).toEqual({ name: "", ai: null, onboarded: false });
  });

  it("merges a patch over the profile: the name keeps the choice and the flag, ai null clears the choice", () => {
    localStorage.setItem(PROFILE_KEY, JSON.stringify({ name: "Ada", ai: CHOICE, onboarded: true }));
    const { result } = renderHook(() => useProfile());
    act(() => result.current.update({ name: "Ada L." }));
    expect(result.current.profile).toEqual({ name: "Ada L.", ai: CHOICE, onboarded: true });
    expect(stored()).toEqual({ name: "Ada L.", ai: CHOICE, onboarded: true });
    act(() => result.current.update({ ai: null }));
    expect(stored()).toEqual({ name: "Ada L.", ai: null, onboarded: true });
  });

  it("keeps the stored profile when storage couldn't be read at start, and lays changes over it once it can", () => {
    localStorage.setItem(PROFILE_KEY, JSON.stringify({ name: "Ada", ai: CHOICE, onboarded: true }));
    const read = vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    const write = vi.spyOn(Storage.prototype, "setItem");
    const { result, rerender } = renderHook(() => useProfile());
    rerender();
    expect(result.current.profile).toEqual({ name: "", ai: null, onboarded: false });
    expect(write).not.toHaveBeenCalled();

    // Still unreadable: the change holds in the page, nothing is written.
    act(() => result.current.update({ name: "Ada L." }));
    expect(write).not.toHaveBeenCalled();

    read.mockRestore();
    act(() => result.current.update({ onboarded: true }));
    expect(result.current.profile).toEqual({ name: "Ada L.", ai: CHOICE, onboarded: true });
    expect(stored()).toEqual({ name: "Ada L.", ai: CHOICE, onboarded: true });
  });

  it("ignores a failing write", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    const { result } = renderHook(() => useProfile());
    act(() => result.current.update({ name: "Ada" }));
    expect(result.current.profile.name).toBe("Ada");
  });
});
