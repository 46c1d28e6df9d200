import { afterEach, describe, expect, it } from "vitest";
import { keyboardLost, mayTakeFocus } from "./composerFocus";

afterEach(() => {
  document.body.innerHTML = "";
});

function page(html: string) {
  document.body.innerHTML = `<main>${html}<textarea id="composer"></textarea></main>`;
  return {
    composer: document.getElementById("composer"),
    active: document.getElementById("active"),
  };
}

describe("keyboardLost", () => {
  it.each([
    ["the page itself", "", true],
    ["a button that was disabled", '<button id="active" disabled>Enviar</button>', true],
    ["a button", '<button id="active">Enviar</button>', false],
    ["a text field", '<input id="active" aria-label="Nuevo nombre">', false],
  ])("on %s: %s", (_what, html, expected) => {
    const { active } = page(html);
    expect(keyboardLost(active ?? document.body)).toBe(expected);
  });
});

describe("mayTakeFocus", () => {
  it.each([
    ["nothing focused", "", true],
    ["a button", '<button id="active">Enviar</button>', true],
    ["a link", '<a id="active" href="#">x</a>', true],
    ["a checkbox", '<input id="active" type="checkbox">', true],
    ["a text field", '<input id="active" aria-label="Nuevo nombre">', false],
    ["a search field", '<input id="active" type="search">', false],
    ["another text area", '<textarea id="active"></textarea>', false],
    ["a choice list", '<select id="active"></select>', false],
    ["an editable region", '<div id="active" contenteditable="true"></div>', false],
    [
      "a button in a dialog",
      '<div role="dialog"><button id="active">Cancelar</button></div>',
      false,
    ],
  ])("from %s: %s", (_what, html, expected) => {
    const { composer, active } = page(html);
    expect(mayTakeFocus(active, composer)).toBe(expected);
  });

  it("has nothing to do when the composer holds the focus or is not there", () => {
    const { composer } = page("");
    expect(mayTakeFocus(composer, composer)).toBe(false);
    expect(mayTakeFocus(null, null)).toBe(false);
  });
});
