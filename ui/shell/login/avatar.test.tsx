import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { AVATAR_PALETTE, avatarColours, avatarIndex, avatarInitial } from "./avatar";
import { ProfileAvatar } from "./ProfileAvatar";

afterEach(cleanup);

describe("avatar colours", () => {
  it.each([
    ["Ana", 4],
    ["José", 3],
    // The running sum is a double: cutting it to 32 bits on every step would give 7.
    ["Guadalupe Hernández", 1],
    // Counted in UTF-16 units: cut on every step it would be 1, by code point 4.
    ["😀Ana", 7],
    ["", 0],
  ])("%s has index %i", (name, index) => {
    expect(avatarIndex(name)).toBe(index);
  });

  it("gives the palette pair of the index, the same on every call", () => {
    const [background, text] = AVATAR_PALETTE[4];
    expect(avatarColours("Ana")).toEqual({ background, text });
    expect(avatarColours("Ana")).toEqual(avatarColours("Ana"));
  });

  it("shows the first whole character in upper case", () => {
    expect(avatarInitial("ana")).toBe("A");
    expect(avatarInitial("  élia")).toBe("É");
    expect(avatarInitial("😀Ana")).toBe("😀");
    expect(avatarInitial("")).toBe("");
  });
});

describe("ProfileAvatar", () => {
  it("draws the initial in bold at 0.38 of its size in the name's colours", () => {
    const { container } = render(<ProfileAvatar name="josé" size={50} />);
    const avatar = container.firstElementChild as HTMLElement;
    expect(avatar.textContent).toBe("J");
    expect(avatar.className).toContain("font-bold");
    expect(avatar.style.fontSize).toBe("19px");
    expect(avatar.style.width).toBe("50px");
    expect(avatar.style.background).toBe("rgb(243, 234, 253)");
    expect(avatar.style.color).toBe("rgb(124, 58, 237)");
  });
});
