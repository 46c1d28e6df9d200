import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { onRovingKeyDown, rovingIndex, rovingTabIndex } from "./roving";

describe("rovingIndex", () => {
  it.each([
    ["ArrowRight", 0, 3, 1],
    ["ArrowDown", 2, 3, 0],
    ["ArrowLeft", 0, 3, 2],
    ["ArrowUp", 1, 3, 0],
    ["Home", 2, 3, 0],
    ["End", 0, 3, 2],
    ["Enter", 0, 3, null],
    ["ArrowRight", 0, 0, null],
  ])("%s from %i of %i goes to %s", (key, index, count, expected) => {
    expect(rovingIndex(key, index, count)).toBe(expected);
  });
});

function Colours({ disabled = "" }: { disabled?: string }) {
  const [chosen, setChosen] = useState<string | null>(null);
  const names = ["Rojo", "Verde", "Azul"];
  return (
    <div role="radiogroup" aria-label="Color" onKeyDown={onRovingKeyDown}>
      {names.map((name, i) => (
        <button
          key={name}
          type="button"
          role="radio"
          aria-checked={chosen === name}
          disabled={name === disabled}
          tabIndex={rovingTabIndex(chosen === name, i === 0, chosen === null)}
          onClick={() => setChosen(name)}
        >
          {name}
        </button>
      ))}
      <div role="radiogroup" aria-label="Dentro">
        <button type="button" role="radio" aria-checked={false}>
          Otro grupo
        </button>
      </div>
    </div>
  );
}

describe("onRovingKeyDown", () => {
  afterEach(cleanup);

  it("moves the focus and the choice, skipping disabled items and other groups", () => {
    render(<Colours disabled="Verde" />);
    const rojo = screen.getByRole("radio", { name: "Rojo" });
    expect(rojo.tabIndex).toBe(0);
    rojo.focus();
    fireEvent.keyDown(rojo, { key: "ArrowRight" });
    const azul = screen.getByRole("radio", { name: "Azul" });
    expect(document.activeElement).toBe(azul);
    expect(azul.getAttribute("aria-checked")).toBe("true");
    expect(azul.tabIndex).toBe(0);
    expect(rojo.tabIndex).toBe(-1);
    fireEvent.keyDown(azul, { key: "ArrowRight" });
    expect(document.activeElement).toBe(rojo);
    expect(screen.getByRole("radio", { name: "Otro grupo" }).getAttribute("aria-checked")).toBe(
      "false",
    );
  });

  it("leaves other keys to the item", () => {
    render(<Colours />);
    const rojo = screen.getByRole("radio", { name: "Rojo" });
    rojo.focus();
    fireEvent.keyDown(rojo, { key: "a" });
    expect(document.activeElement).toBe(rojo);
    expect(rojo.getAttribute("aria-checked")).toBe("false");
  });
});
